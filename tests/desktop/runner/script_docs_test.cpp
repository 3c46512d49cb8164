// docs/scripting.md is the reference of the script language; these tests keep it true to the
// parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "runner/script_parser.h"

namespace desktop {
namespace {

std::string readDoc() {
    std::ifstream in(POMUTA_SCRIPTING_DOC, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text of every `...` span on the document's "### " heading lines: the command forms.
std::vector<std::string> headingForms(const std::string& doc) {
    std::vector<std::string> forms;
    std::istringstream lines(doc);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("### ", 0) != 0)
            continue;
        size_t open = line.find('`');
        while (open != std::string::npos) {
            const size_t close = line.find('`', open + 1);
            if (close == std::string::npos)
                break;
            forms.push_back(line.substr(open + 1, close - open - 1));
            open = line.find('`', close + 1);
        }
    }
    return forms;
}

std::string firstWord(const std::string& form) {
    return form.substr(0, form.find(' '));
}

// A form of keywords only (`network up`, `host picker cancel`), with no placeholder to fill.
bool isLiteral(const std::string& form) {
    return std::none_of(form.begin(), form.end(), [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) || c == '[' || c == '|' || c == '"' ||
               c == '.';
    });
}

TEST(ScriptingDoc, DescribesEveryCommandTheParserKnows) {
    const std::string doc = readDoc();
    ASSERT_FALSE(doc.empty()) << "cannot read " << POMUTA_SCRIPTING_DOC;
    std::set<std::string> documented;
    for (const auto& form : headingForms(doc)) documented.insert(firstWord(form));

    const auto words = commandWords();
    ASSERT_GT(words.size(), 30u);
    for (const auto& word : words)
        EXPECT_TRUE(documented.count(word))
            << "docs/scripting.md does not describe the command '" << word
            << "': add a heading \"### `" << word
            << " ARGUMENTS`\" with its arguments, what it does and its failure lines";

    // The other way round: a heading for a command the parser has dropped is a stale one.
    const std::set<std::string> known(words.begin(), words.end());
    for (const auto& word : documented)
        EXPECT_TRUE(known.count(word)) << "docs/scripting.md describes the command '" << word
                                       << "', which the parser does not know";
}

TEST(ScriptingDoc, FormsOfKeywordsOnlyParseAsWritten) {
    int literal = 0;
    for (const auto& form : headingForms(readDoc())) {
        if (!isLiteral(form))
            continue;
        ++literal;
        // Acting commands need a launch before them.
        const std::string script = form == "launch" ? form : "launch\n" + form;
        const auto parsed = parseScript(script);
        if (const auto* error = std::get_if<ParseError>(&parsed))
            ADD_FAILURE() << "docs/scripting.md gives the form `" << form
                          << "`, which does not parse: " << error->message;
    }
    EXPECT_GT(literal, 10);
}

}  // namespace
}  // namespace desktop
