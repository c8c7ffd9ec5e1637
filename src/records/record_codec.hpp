/*
 * Converts C++ values to JSON text and back, with the branch for each type chosen at compile time.
 * read_json checks the text, then gives a Cursor to read_value, which recurses through containers
 * and records down to scalars; write_value takes the same route in the other direction through a
 * JsonWriter. Records and enumerations take part by specialising RecordSchema and EnumNames, so
 * reading and writing share one table. Each successful read consumes exactly the tokens of its own
 * value, which lets the readers nest. A failure travels up as ReadError until read_json turns it
 * into an Error.
 */
#pragma once
// Declarative JSON forms for the program's records. A record declares its fields once:
//
//   template <> struct RecordSchema<StepDetail> {
//       static constexpr std::string_view name = "StepDetail";
//       static constexpr auto fields = std::tuple{
//           required("workflow", &StepDetail::workflow), ...};
//   };
//
// and gets its exact writer (members in declaration order, pretty or compact) and its strict
// reader: unknown keys skipped at any depth, a known key twice fails with "duplicate field `k`",
// the first missing required one with "missing field `k`", the array form with one value per
// field in declaration order ("invalid length n, expected struct X with N elements"), integers
// without fraction or exponent and within range, all or nothing.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/result.hpp"
#include "records/json_reader.hpp"
#include "records/json_writer.hpp"

namespace zolm::records {

// Only reading looks at this. write_value writes every field whatever its presence, an absent
// optional as null.
enum class Presence {
    Required,   // a missing key fails the read
    Defaulted,  // a missing key leaves the member's empty value
    Optional,   // std::optional member: a missing key and null both read as absent
};

template <class Record, class Member>
struct Field {
    // A view, so it must point at text that outlives the schema, as a string literal does.
    std::string_view key;
    Member Record::*member;
    Presence presence;
};

// Also accepts a std::optional member: the key must then be there, but its value may be null.
template <class R, class M>
constexpr Field<R, M> required(std::string_view key, M R::*member) {
    return {key, member, Presence::Required};
}
template <class R, class M>
constexpr Field<R, M> defaulted(std::string_view key, M R::*member) {
    return {key, member, Presence::Defaulted};
}
// Deduces M from std::optional<M>, so marking a member of another type as optional does not
// compile.
template <class R, class M>
constexpr Field<R, std::optional<M>> optional(std::string_view key, std::optional<M> R::*member) {
    return {key, member, Presence::Optional};
}

// Specialised once per record with `name` and `fields`.
template <class T>
struct RecordSchema;

// Specialised once per enumeration written as its names: `static constexpr std::array names`,
// indexed by the enumerator's value, and `static constexpr std::string_view name`.
template <class T>
struct EnumNames;

// The primary RecordSchema is only declared, so a type without a specialisation simply fails this
// test. The specialisation must be visible before the type is first read or written.
template <class T>
concept JsonRecord = requires {
    RecordSchema<T>::fields;
};

template <class T>
concept JsonEnum = requires {
    EnumNames<T>::names;
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

// Depends on the template parameter, so a static_assert on it fires only when its branch is
// instantiated for a type with no JSON form.
template <class>
inline constexpr bool always_false = false;

template <class T>
constexpr std::size_t field_count() {
    return std::tuple_size_v<std::remove_cvref_t<decltype(RecordSchema<T>::fields)>>;
}

// The shortest array form: every field up to the last one without a default.
template <class T>
constexpr std::size_t min_array_length() {
    // Optional counts as having no default here, so it may be missing from an object but not from
    // an array. Required, Defaulted, Optional gives 3, while Required, Defaulted gives 1.
    std::size_t length = 0, index = 0;
    std::apply(
        [&](const auto&... f) {
            ((++index, length = f.presence == Presence::Defaulted ? length : index), ...);
        },
        RecordSchema<T>::fields);
    return length;
}

template <class Tuple, class F, std::size_t... I>
bool visit_field_named(const Tuple& fields, std::string_view key, F&& f,
                       std::index_sequence<I...>) {
    // The fold stops at the first field whose key matches and yields whether there was one. The
    // comma with true makes a match count whatever f returns; a schema without fields yields
    // false.
    return ((std::get<I>(fields).key == key ? (f(std::get<I>(fields), I), true) : false) || ...);
}

template <class Tuple, class F, std::size_t... I>
void visit_field_at(const Tuple& fields, std::size_t index, F&& f, std::index_sequence<I...>) {
    ((I == index ? (f(std::get<I>(fields)), 0) : 0), ...);
}

// Checks the kind before consuming, so the failure describes the offending token.
inline Token expect(Cursor& cursor, TokenKind kind, std::string_view expected) {
    const Token& token = cursor.peek();
    if (token.kind != kind) fail_invalid_type(token, expected);
    return cursor.next();
}

inline std::string struct_name(std::string_view name) {
    return fmt::format("struct {}", name);
}

}  // namespace detail

// Declared ahead because read_record and read_value call each other.
template <class T>
T read_value(Cursor& cursor);

template <class T>
void write_value(JsonWriter& writer, const T& value);

// Accepts the object form and the array form. The record starts value-initialised, so whatever the
// text may leave out keeps its empty value.
template <JsonRecord T>
T read_record(Cursor& cursor) {
    using Schema = RecordSchema<T>;
    constexpr std::size_t count = detail::field_count<T>();
    constexpr auto indices = std::make_index_sequence<count>{};
    // A reference to the cursor's own current token, so it is used only before the first call to
    // next.
    const Token& first = cursor.peek();
    T record{};

    if (first.kind == TokenKind::BeginObject) {
        cursor.next();
        std::array<bool, count> seen{};
        while (cursor.peek().kind != TokenKind::EndObject) {
            const std::string key = cursor.next().text;
            const bool known = detail::visit_field_named(
                Schema::fields, key,
                [&](const auto& field, std::size_t index) {
                    // Thrown before the second value is read, so a duplicate is reported even when
                    // that value has the wrong type.
                    if (seen[index]) throw ReadError(fmt::format("duplicate field `{}`", key));
                    seen[index] = true;
                    record.*field.member =
                        read_value<std::remove_cvref_t<decltype(record.*field.member)>>(cursor);
                },
                indices);
            // The key is already consumed; its whole value must go too, so that the loop meets the
            // next key or the closing brace.
            if (!known) cursor.skip_value();
        }
        cursor.next();
        // Runs after the closing brace because members may come in any order. The fold goes
        // through the fields in declaration order, with index keeping step with seen, so the first
        // gap in the schema is the one reported.
        std::size_t index = 0;
        std::apply(
            [&](const auto&... field) {
                ((field.presence == Presence::Required && !seen[index]
                      ? throw ReadError(fmt::format("missing field `{}`", field.key))
                      : void(),
                  ++index),
                 ...);
            },
            Schema::fields);
        return record;
    }

    if (first.kind == TokenKind::BeginArray) {
        const auto expected = [] {
            return fmt::format("{} with {} elements", detail::struct_name(Schema::name),
                               detail::field_count<T>());
        };
        cursor.next();
        // Counts surplus elements as well, so the failure gives the real length. Three strings for
        // LatestJson fail with "invalid length 3, expected struct LatestJson with 2 elements".
        std::size_t length = 0;
        while (cursor.peek().kind != TokenKind::EndArray) {
            // Turns the running length into a compile-time field position; the bound matters
            // because visit_field_at calls nothing for an index past the last field, which would
            // leave the element unread.
            if (length < count) {
                detail::visit_field_at(
                    Schema::fields, length,
                    [&](const auto& field) {
                        record.*field.member =
                            read_value<std::remove_cvref_t<decltype(record.*field.member)>>(cursor);
                    },
                    indices);
            } else {
                cursor.skip_value();
            }
            ++length;
        }
        cursor.next();
        // A length between the two bounds is fine: the fields left out at the end are all
        // Defaulted.
        if (length < detail::min_array_length<T>() || length > count) {
            throw ReadError(fmt::format("invalid length {}, expected {}", length, expected()));
        }
        return record;
    }

    fail_invalid_type(first, detail::struct_name(Schema::name));
}

// Matches types exactly, so a member declared as int or float does not compile; integers must be
// std::int64_t or std::uint64_t. On success the cursor stands just past the value.
template <class T>
T read_value(Cursor& cursor) {
    if constexpr (std::is_same_v<T, std::string>) {
        return detail::expect(cursor, TokenKind::String, "a string").text;
    } else if constexpr (std::is_same_v<T, bool>) {
        return detail::expect(cursor, TokenKind::Bool, "a boolean").boolean;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        const Token& token = cursor.peek();
        if (token.kind == TokenKind::Int) return cursor.next().int_value;
        if (token.kind == TokenKind::Uint) {
            // An Int token is negative and already fits, but a Uint may not: 9223372036854775807
            // passes and 9223372036854775808 is refused.
            if (token.uint_value > static_cast<std::uint64_t>(INT64_MAX)) {
                throw ReadError(
                    fmt::format("invalid value: integer `{}`, expected i64", token.uint_value));
            }
            return static_cast<std::int64_t>(cursor.next().uint_value);
        }
        // Float tokens end here too, so 5.0 and an integer beyond 64 bits fail as a wrong type,
        // not as out of range.
        fail_invalid_type(token, "i64");
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        const Token& token = cursor.peek();
        if (token.kind == TokenKind::Uint) return cursor.next().uint_value;
        // Int means negative, so no such token can fit; -1 gets a range failure instead of a type
        // failure.
        if (token.kind == TokenKind::Int) {
            throw ReadError(
                fmt::format("invalid value: integer `{}`, expected u64", token.int_value));
        }
        fail_invalid_type(token, "u64");
    } else if constexpr (std::is_same_v<T, double>) {
        // Taken by value because the token is consumed before its kind is known to be right. All
        // three number kinds are accepted, so 5 reads as 5.0; integers beyond 2^53 may be rounded.
        const Token token = cursor.next();
        switch (token.kind) {
            case TokenKind::Float:
                return token.float_value;
            case TokenKind::Int:
                return static_cast<double>(token.int_value);
            case TokenKind::Uint:
                return static_cast<double>(token.uint_value);
            default:
                fail_invalid_type(token, "f64");
        }
    } else if constexpr (detail::IsOptional<T>::value) {
        // The null has to be consumed here, or the caller would meet it again as the next element
        // or key.
        if (cursor.peek().kind == TokenKind::Null) {
            cursor.next();
            return std::nullopt;
        }
        return read_value<typename T::value_type>(cursor);
    } else if constexpr (detail::IsVector<T>::value) {
        detail::expect(cursor, TokenKind::BeginArray, "a sequence");
        T list;
        // Relies on the array being closed, which json_text_error has checked before read_json
        // creates the cursor. The other container loops rest on the same check.
        while (cursor.peek().kind != TokenKind::EndArray) {
            list.push_back(read_value<typename T::value_type>(cursor));
        }
        cursor.next();
        return list;
    } else if constexpr (detail::IsStringMap<T>::value) {
        detail::expect(cursor, TokenKind::BeginObject, "a map");
        T map;
        while (cursor.peek().kind != TokenKind::EndObject) {
            // Taken out before the value is read, since reading moves the cursor past the key.
            std::string key = cursor.next().text;
            // A key given twice keeps the value that comes last.
            map.insert_or_assign(std::move(key), read_value<typename T::mapped_type>(cursor));
        }
        cursor.next();
        return map;
    } else if constexpr (detail::IsPair<T>::value) {
        detail::expect(cursor, TokenKind::BeginArray, "a tuple of size 2");
        std::size_t length = 0;
        T pair{};
        while (cursor.peek().kind != TokenKind::EndArray) {
            if (length == 0) {
                pair.first = read_value<typename T::first_type>(cursor);
            } else if (length == 1) {
                pair.second = read_value<typename T::second_type>(cursor);
            } else {
                // Surplus elements are skipped but counted, so the failure below can state the
                // actual length.
                cursor.skip_value();
            }
            ++length;
        }
        cursor.next();
        if (length != 2) {
            throw ReadError(fmt::format("invalid length {}, expected a tuple of size 2", length));
        }
        return pair;
    } else if constexpr (JsonEnum<T>) {
        const Token& token = cursor.peek();
        if (token.kind != TokenKind::String) fail_invalid_type(token, EnumNames<T>::name);
        // The position in names becomes the enumerator, so names must follow the enumerators'
        // values from 0 without gaps. Matching is exact, case included. The token is consumed only
        // on a match, which keeps its text available for the failure below.
        const auto& names = EnumNames<T>::names;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == token.text) {
                cursor.next();
                return static_cast<T>(i);
            }
        }
        std::string expected;
        for (const auto name : names) {
            // An empty list means the first name, which gets no separator: `A`, `B`.
            expected += fmt::format("{}`{}`", expected.empty() ? "" : ", ", name);
        }
        throw ReadError(
            fmt::format("unknown variant `{}`, expected one of {}", token.text, expected));
    } else if constexpr (JsonRecord<T>) {
        return read_record<T>(cursor);
    } else {
        static_assert(detail::always_false<T>, "no JSON form for this type");
    }
}

template <class T>
void write_value(JsonWriter& writer, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        writer.string(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        writer.boolean(value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        writer.integer(value);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        writer.unsigned_integer(value);
    } else if constexpr (std::is_same_v<T, double>) {
        // A number that is not finite is written as null, which a plain double member refuses on
        // reading and a std::optional<double> reads as absent.
        writer.floating(value);
    } else if constexpr (detail::IsOptional<T>::value) {
        if (value) {
            write_value(writer, *value);
        } else {
            writer.null();
        }
    } else if constexpr (detail::IsVector<T>::value) {
        writer.begin_array();
        for (const auto& element : value)
            write_value(writer, element);
        writer.end_array();
    } else if constexpr (detail::IsStringMap<T>::value) {
        writer.begin_object();
        // std::map iterates in key order, so equal maps give equal text however they were filled.
        for (const auto& [key, element] : value) {
            writer.key(key);
            write_value(writer, element);
        }
        writer.end_object();
    } else if constexpr (detail::IsPair<T>::value) {
        writer.begin_array();
        write_value(writer, value.first);
        write_value(writer, value.second);
        writer.end_array();
    } else if constexpr (JsonEnum<T>) {
        // The value indexes names directly, so it must be an enumerator that has an entry there.
        writer.string(EnumNames<T>::names[static_cast<std::size_t>(value)]);
    } else if constexpr (JsonRecord<T>) {
        writer.begin_object();
        // The comma fold runs left to right, so each key is followed at once by its own value, as
        // the writer's after_key_ flag requires.
        std::apply(
            [&](const auto&... field) {
                ((writer.key(field.key), write_value(writer, value.*field.member)), ...);
            },
            RecordSchema<T>::fields);
        writer.end_object();
    } else {
        static_assert(detail::always_false<T>, "no JSON form for this type");
    }
}

// Reads one whole document holding a T: all or nothing, with the reader's failure text.
template <class T>
Result<T> read_json(std::string_view text) {
    // Must come first, since Cursor walks only text that passed this check. It also refuses
    // trailing text, so nothing is checked after the value is read.
    if (auto error = json_text_error(text)) return Error{std::move(*error)};
    try {
        Cursor cursor(text);
        return read_value<T>(cursor);
    } catch (const ReadError& error) {
        // Only ReadError becomes a result; other exceptions, such as std::bad_alloc, pass through
        // to the caller. The partly built value is dropped during unwinding.
        return Error{error.what()};
    }
}

// Appends a T to `out` in the given form.
template <class T>
void append_json(std::string& out, const T& value, JsonStyle style) {
    // The writer refers to out and only appends, so text already there stays in front of the new
    // document.
    JsonWriter writer(style, out);
    write_value(writer, value);
}

template <class T>
std::string write_json(const T& value, JsonStyle style) {
    std::string out;
    append_json(out, value, style);
    return out;
}

}  // namespace zolm::records
