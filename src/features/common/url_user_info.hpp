#pragma once
// Where an address's user information ends, as every view that hides a password reads it (the
// app settings' secret values, the request tester's preview and activity entries).

#include <cstddef>
#include <optional>
#include <string_view>

namespace zolm::features {

// The size of the user information ("user:password", "user") that `address`, the text after
// "://", starts with, without the "@" that ends it; none when it has none. It runs to the last "@"
// before the first "/", "?" or "#". A password may hold a raw "/", "?" or "#"
// ("acct:Ab/Cd==@host:10255/"): where the text before the first of them has no "@" but a ":"
// followed by something else than a port (nothing, or what is not all digits), it runs on to the next "@". An "@" further on in an
// address whose host comes first ("host/users/a@contoso.com", "host:8443/?mail=a:b@c") is not its
// end.
std::optional<std::size_t> url_user_info_size(std::string_view address);

}  // namespace zolm::features
