#pragma once
// Which pipeline variables a workspace still references: every yml or yaml file (any letter case)
// below a folder, outside build and tool folders, searched for the macro $(Name), template and
// runtime expressions (variables.Name, variables['Name']) and the same inside conditions.
//
// The scan says whether it saw everything. A variable may only be called unreferenced by a scan
// that was complete: a folder or file it could not read may hold the one reference that counts.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zolm::services {

struct PipelineScan {
    std::unordered_set<std::string> names;  // exact, letter case included
    bool complete = false;
    // Why it is not complete, one line per problem (at most a few, then a count of the rest).
    std::vector<std::string> problems;
};

// Folders never walked below the root (byte for byte).
bool is_skipped_pipeline_folder(std::string_view name);
// "yml" or "yaml" after the last full stop, in any ASCII case; ".yml" alone has no extension.
bool is_pipeline_file_name(std::string_view name);
// Adds every variable name `text` references to `names`.
void collect_pipeline_references(std::string_view text, std::unordered_set<std::string>& names);

// An empty root did not run (not complete). Symbolic links to folders are not followed, and each
// one makes the scan incomplete, as does a folder or entry that cannot be read and a file that
// does not read as a document (`records::read_document_text`: not a regular file, a FIFO or a
// device included, too large, not UTF-8), which is never opened for more than a look.
PipelineScan scan_pipeline_variables(const std::string& root);

}  // namespace zolm::services
