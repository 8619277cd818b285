// The document vectors (document_vectors.tsv beside this file): each stored value with the
// written form and the person type the pass must produce.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "normalisation/DocumentRules.h"
#include "platform/text/CodePage.h"

namespace {

constexpr const char* kVectors = TAVELIN_SOURCE_DIR "/tests/normalisation/document_vectors.tsv";
constexpr const char* kUnchanged = "=";
constexpr const char* kNoPersonType = "-";

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

TEST(DocumentVectors, EveryRowGivesItsWrittenFormAndPersonType) {
    std::ifstream file(kVectors, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << kVectors;
    std::string line;
    bool headerSeen = false;
    int rows = 0;
    while (std::getline(file, line)) {
        if (line.starts_with('#')) {
            continue;
        }
        if (!headerSeen) {
            headerSeen = true;
            ASSERT_EQ(line, "input\twritten\ttipo\twhy");
            continue;
        }
        const std::vector<std::string> fields = splitTabs(line);
        ASSERT_EQ(fields.size(), 4u) << line;
        const std::string& input = fields[0];
        const std::string& written = fields[1];
        const std::string& personType = fields[2];
        SCOPED_TRACE("'" + input + "' (" + fields[3] + ")");
        ++rows;

        // The register's text is Windows-1252. A value Windows-1252 cannot hold (fullwidth
        // digits) is fed as its raw UTF-8 bytes, and must be left as stored.
        const std::optional<std::string> stored = text::utf8ToCp1252(input);
        if (!stored) {
            EXPECT_EQ(written, kUnchanged);
        }
        const normalisation::DocumentoNormalizado result =
            normalisation::normalizarDocumento(stored.value_or(input));

        if (written == kUnchanged) {
            EXPECT_EQ(result.kind, normalisation::DocumentKind::None);
            EXPECT_EQ(personType, kNoPersonType);
            continue;
        }
        if (result.kind == normalisation::DocumentKind::None) {
            ADD_FAILURE() << "left unchanged, expected " << written;
            continue;
        }
        EXPECT_EQ(result.written, text::utf8ToCp1252(written));
        EXPECT_EQ(std::string(1, normalisation::personTypeLetter(result.kind)), personType);
    }
    EXPECT_TRUE(headerSeen);
    EXPECT_GT(rows, 0);
}

}  // namespace
