// What the programs of an end-to-end test said (the table's trace, the house's lines, the
// lobby's log, the box log), shown when the test fails: the tail of each on the test's output,
// and each whole in a folder kept beside the test run, since the test's own folder goes with it.
#pragma once
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plat/files.h"

namespace testing_support {

class ProgramLogs {
public:
    // A file a program writes; lines: how many of its last lines the output shows.
    void AddFile(std::string what, std::filesystem::path file, std::size_t lines) {
        said_.push_back(
            {std::move(what),
             [file] { return plat::ReadWholeFile(file.string()).value_or(std::string()); }, lines});
    }
    // What the test read from a program itself (the house's standard output).
    void AddText(std::string what, std::function<std::string()> text, std::size_t lines) {
        said_.push_back({std::move(what), std::move(text), lines});
    }

    // The running test's logs: their tails on standard output, the whole texts kept in
    // <working folder>/failed/<suite>.<test>/ (its earlier contents replaced).
    void Show() const {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "";
        std::replace(name.begin(), name.end(), '/', '_');
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path kept = fs::current_path(error) / "failed" / name;
        fs::remove_all(kept, error);
        fs::create_directories(kept, error);
        std::cout << "---- what the programs said (whole in " << kept.string() << ")\n";
        for (const Said& said : said_) {
            const std::string text = said.text();
            std::string file = said.what;
            std::replace(file.begin(), file.end(), ' ', '-');
            std::ofstream(kept / (file + ".txt"), std::ios::binary) << text;
            std::cout << "---- " << said.what << ": " << Tail(text, said.lines) << "\n";
        }
        std::cout << "---- end of what the programs said" << std::endl;
    }

    // The last `lines` lines of text, with a line telling how many came before them.
    static std::string Tail(const std::string& text, std::size_t lines) {
        if (text.empty()) return "(nothing)\n";
        std::size_t at = text.size();
        if (text.back() == '\n') --at;
        std::size_t taken = 0;
        while (taken < lines && at > 0) {
            const std::size_t nl = text.rfind('\n', at - 1);
            ++taken;
            if (nl == std::string::npos) {
                at = 0;
                break;
            }
            at = nl;
        }
        if (at == 0) return "\n" + text;
        std::size_t before = 0;
        for (std::size_t i = 0; i <= at; ++i)
            before += text[i] == '\n';
        return "the last " + std::to_string(taken) + " lines, " + std::to_string(before) +
               " before them\n" + text.substr(at + 1);
    }

private:
    struct Said {
        std::string what;
        std::function<std::string()> text;
        std::size_t lines;
    };
    std::vector<Said> said_;
};

}  // namespace testing_support
