// write-catalog: the catalog page of the traces named, for the browser test
// (scripts/stages/35-catalog).
//
//   write-catalog PAGE.html FILE...
//
// Each FILE is read with LoadTrace (no .ASC is written); those that fail are
// listed at the top of the page. Exit status 0 once the page is written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog_rows.h"
#include "trace_fixture.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: write-catalog PAGE.html FILE...\n", stderr);
        return 2;
    }
    std::vector<CatalogRow> rows;
    std::vector<CatalogFailure> failures;
    for (int i = 2; i < argc; ++i) {
        const LoadedTrace trace = LoadTrace({.path = argv[i]});
        if (trace.ok()) rows.push_back(fixture::RowOf(trace, argv[i]));
        else failures.push_back({argv[i], fixture::ErrorLineOf(trace.failure)});
    }
    const std::filesystem::path page = std::filesystem::absolute(argv[1]).lexically_normal();
    std::string text;
    if (!CatalogPage(page.parent_path().string(), rows, failures, text)) {
        std::fputs("write-catalog: out of memory\n", stderr);
        return 1;
    }
    fixture::WriteFile(page, fixture::ToBytes(text));
    std::error_code error;
    if (std::filesystem::file_size(page, error) != text.size()) {
        std::fprintf(stderr, "write-catalog: %s was not written\n", page.c_str());
        return 1;
    }
    return 0;
}
