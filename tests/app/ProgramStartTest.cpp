// The program as a site starts it: outside a graphical session it says so and ends before the
// window system's library is asked for a display; and the settings example of the site notes
// (LEIAME.txt), pasted as Brivanto.ini as it stands, opens the window without an error box.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/WindowTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Tavelin run with `environment` (assignments for env(1), after it clears the display
// variables); its exit status, and what it wrote on both of its outputs.
int runTavelin(const std::string& environment, std::string* output) {
    return testsupport::runCommand({"/bin/sh", "-c",
                                    "exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                        environment + " \"$0\" 2>&1",
                                    TAVELIN_BUILD_DIR "/Tavelin"},
                                   "", output);
}

TEST(ProgramStartTest, WithoutAGraphicalSessionItSaysSoInBothLanguagesAndEndsWithOne) {
    struct Case {
        std::string environment;
        std::string why;
    };
    const std::vector<Case> cases{
        {"", "DISPLAY"}, {"DISPLAY=:9876", "':9876'"},  // no X server there
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.environment);
        std::string output;
        EXPECT_EQ(runTavelin(each.environment, &output), 1);
        EXPECT_TRUE(output.starts_with("Tavelin precisa de uma sessão gráfica")) << output;
        EXPECT_NE(output.find("\nTavelin needs a graphical session"), std::string::npos) << output;
        EXPECT_NE(output.find(each.why), std::string::npos) << output;
        EXPECT_EQ(output.find("Reinstalling"), std::string::npos) << "Qt was asked: " << output;
    }
}

// The lines of the example in LEIAME.txt: from "[BDados]" to the first empty line, without the
// indentation that sets them off in the text.
std::vector<std::string> leiameExample() {
    std::ifstream in(TAVELIN_SOURCE_DIR "/resources/windows/LEIAME.txt");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (lines.empty() && line != "  [BDados]") {
            continue;
        }
        if (line.empty()) {
            break;
        }
        lines.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return lines;
}

class LeiameExampleTest : public apptest::WindowTest {};

TEST_F(LeiameExampleTest, PastedAsBrivantoIniItOpensTheWindowWithoutAnErrorBox) {
    const std::vector<std::string> example = leiameExample();
    ASSERT_GT(example.size(), 2u) << "no [BDados] example in LEIAME.txt";
    {
        // Saved by Notepad: Windows line ends, UTF-8 (its default) for the accented comments.
        std::ofstream out(dir() / "Brivanto.ini", std::ios::binary);
        for (const std::string& line : example) {
            out << line << "\r\n";
        }
    }
    // The example's folder, C:\Sistemas\Dados, on a drive of this test, with a register.
    data::EngineConfiguration engine = data::EngineConfiguration::builtIn();
    engine.drives['C'] = (dir() / "c").string();
    const apptest::EngineConfigurationScope engineScope(engine);
    const fs::path folder = dir() / "c" / "Sistemas" / "Dados";
    fs::create_directories(folder);
    testsupport::makeTable(folder, "Cad_Clientes", apptest::kRegisterFields,
                           {{"0001", "39053344705", "", "Ana"}});

    createWindow();
    EXPECT_EQ(dialogTexts(), std::vector<QString>{});
    press();
    EXPECT_EQ(dialogTexts(), std::vector<QString>{"M: " + apptest::kCompletion});
}

}  // namespace
