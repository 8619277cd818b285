/*
 * Prepares a test's working directory, drives the window, and works out which cells of the
 * register a pass changed. The settings and the table go to disk first, then the window is created
 * and clicked, and its dialogs are read back from the recording presenter. Changes are found
 * either from raw file bytes mapped onto the table's layout or from two dumps. A driver,
 * connection and cursor wrap those of the engine one inside the other, and the calls they note end
 * up in one process-wide list.
 */
#include "tests/app/WindowTestSupport.h"
#include "normalisation/Register.h"

#include "platform/ui/qt/AnsiText.h"

#include <QTest>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include "app/UTavelin.h"
#include "platform/data/Engine.h"
#include "tools/TableFile.h"

namespace apptest {

void WindowTest::writeSettings(const std::vector<std::string>& lines) {
    // Binary mode keeps the \r\n written below as it stands on platforms whose text mode would
    // expand the \n again.
    std::ofstream out(dir() / "Brivanto.ini", std::ios::binary);
    out << "[BDados]\r\n";
    for (const std::string& line : lines) {
        out << line << "\r\n";
    }
    // A stream stays failed once it has failed, so this one check also covers a file that could
    // not be opened.
    if (!out) {
        throw std::runtime_error("cannot write Brivanto.ini");
    }
}

void WindowTest::writeStandardSettings(const std::filesystem::path& location) {
    writeSettings({"Tipo=Standard", "Caminho=" + location.string()});
}

void WindowTest::makeRegister(const std::vector<testsupport::Row>& rows, const std::string& fields,
                              const std::vector<std::string>& options) {
    testsupport::makeTable(dir(), normalisation::Register::kTableName, fields, rows, options);
    writeStandardSettings(dir());
}

void WindowTest::createWindow() {
    app.createForm(FTavelin);
    FTavelin->show();
    // A failed ASSERT leaves this method only; the calling test carries on unless it checks for a
    // fatal failure itself.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FTavelin));
}

void WindowTest::press() {
    QTest::mouseClick(&FTavelin->Button1, Qt::LeftButton);
}

std::vector<QString> WindowTest::dialogTexts() const {
    std::vector<QString> texts;
    for (const uitest::RecordedDialog& dialog : presenter.dialogs) {
        const bool error = dialog.kind == uitest::RecordedDialog::Kind::Error;
        // The prefixes must match those of errorBox() and messageBox(), whose results are compared
        // with these strings.
        texts.push_back((error ? "E: " : "M: ") + dialog.text);
    }
    return texts;
}

void WindowTest::expectDialogsCaptionedOverTheDefaultCursor() const {
    for (const uitest::RecordedDialog& dialog : presenter.dialogs) {
        // Names the dialog in a failure message, since the expectations below would not tell which
        // one they concern.
        SCOPED_TRACE(dialog.text.toStdString());
        EXPECT_EQ(dialog.caption, kTitle);
        EXPECT_EQ(dialog.shownOverride, std::nullopt) << "the mouse shows the default cursor";
    }
}

QString errorBox(const std::string& text) {
    return "E: " + ui::fromAnsi(text);
}

QString messageBox(const QString& text) {
    return "M: " + text;
}

std::filesystem::path corpusFile(const std::string& relative) {
    return std::filesystem::path(TAVELIN_SHARED_DIR) / "paradox" / "corpus" / relative;
}

std::string snapshot(const std::filesystem::path& file) {
    return testsupport::readFileBytes(file);
}

// The layout is read from the later file and applied to both versions, which is why the sizes must
// agree first; otherwise the answer is the single entry "file size". Several differing bytes in
// one field collapse into one entry of the set.
std::set<std::string> differingCells(const std::string& before,
                                     const std::filesystem::path& afterFile) {
    const tools::TableFile after(afterFile);
    const std::span<const unsigned char> bytes = after.bytes();
    if (before.size() != bytes.size()) {
        return {"file size"};
    }
    // Every record's place in the file, in logical order, and every field's place in a record.
    std::map<std::size_t, std::size_t> rowAt;  // file offset of a record -> row
    std::size_t row = 0;
    const int recordSize = after.header().recordSize;
    for (const tools::ChainBlock& block : after.chain()) {
        for (int i = 0; i < block.records; ++i) {
            // The record's span points into the same buffer as `bytes`, so the pointer difference
            // is its file offset. The row number runs on across blocks.
            rowAt[static_cast<std::size_t>(block.record(i, recordSize).data() - bytes.data())] =
                row++;
        }
    }
    std::map<std::size_t, std::string> fieldAt;  // offset in a record -> field name
    std::size_t fieldOffset = 0;
    for (const tools::FieldDescriptor& field : after.header().fields) {
        // Fields lie end to end: Cliente A4, CGC A20, Tipo A1 and Nome A40 start at 0, 4, 24 and
        // 25.
        fieldAt[fieldOffset] = field.rawName;
        fieldOffset += static_cast<std::size_t>(field.recordBytes());
    }

    std::set<std::string> cells;
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        // Plain char may be signed; without the cast a byte such as 0xE7 would compare as negative
        // and differ from itself.
        if (static_cast<unsigned char>(before[offset]) == bytes[offset]) {
            continue;
        }
        // upper_bound finds the first record starting after the byte, so the one before it is the
        // only candidate. With 65-byte records and row 0 at 2054, byte 2060 is 6 into that record.
        // The next field start after 6 is 24, so its predecessor, at 4, gives "0 CGC".
        auto record = rowAt.upper_bound(offset);
        if (record == rowAt.begin() ||
            offset - std::prev(record)->first >= static_cast<std::size_t>(recordSize)) {
            cells.insert("outside the records");
            continue;
        }
        --record;
        const std::size_t inRecord = offset - record->first;
        cells.insert(std::to_string(record->second) + " " +
                     std::prev(fieldAt.upper_bound(inRecord))->second);
    }
    return cells;
}

std::set<std::string> changedCells(const testsupport::Dump& before,
                                   const testsupport::Dump& after) {
    // Only rows present in both dumps are compared; a surplus row in either adds no entry.
    std::set<std::string> cells;
    for (std::size_t row = 0; row < before.rows.size() && row < after.rows.size(); ++row) {
        for (std::size_t column = 0; column < before.fieldNames.size(); ++column) {
            if (before.rows[row].at(column) != after.rows[row].at(column)) {
                cells.insert(std::to_string(row) + " " + before.fieldNames[column]);
            }
        }
    }
    return cells;
}

namespace {

// Callers note before they forward, so a call that throws is still in the list, with the cursor
// shown as it began.
void note(std::string call) {
    tableCalls().push_back({std::move(call), ui::screen().cursor()});
}

// Notes the calls that move, change or close the cursor and forwards the reads silently. It owns
// the wrapped cursor.
class ObservedCursor final : public data::TableCursor {
  public:
    explicit ObservedCursor(std::unique_ptr<data::TableCursor> cursor)
        : m_cursor(std::move(cursor)) {}

    const std::vector<data::ColumnInfo>& columns() const override { return m_cursor->columns(); }
    bool isReadOnly() const override { return m_cursor->isReadOnly(); }
    std::vector<std::string> readOnlyLines() const override { return m_cursor->readOnlyLines(); }
    bool readOnlyForWriters() const override { return m_cursor->readOnlyForWriters(); }
    std::vector<std::string> editRefusalLines() const override {
        return m_cursor->editRefusalLines();
    }
    data::PostCheck checkPost(const std::vector<data::ColumnChange>& changes) const override {
        return m_cursor->checkPost(changes);
    }
    std::int64_t recordCount() override { return m_cursor->recordCount(); }
    bool hasRow() const override { return m_cursor->hasRow(); }
    data::FieldValue value(std::size_t column) const override { return m_cursor->value(column); }
    void edit() override {
        // The first column is read before the edit begins; a NULL there leaves "edit " with
        // nothing after it.
        note("edit " + m_cursor->value(0).value_or(""));
        m_cursor->edit();
    }
    void post(const std::vector<data::ColumnChange>& changes) override {
        note("post");
        m_cursor->post(changes);
    }
    void cancel() override {
        note("cancel");
        m_cursor->cancel();
    }
    void next() override {
        note("next");
        m_cursor->next();
    }
    void close() override {
        note("close");
        m_cursor->close();
    }

  private:
    std::unique_ptr<data::TableCursor> m_cursor;
};

class ObservedConnection final : public data::Connection {
  public:
    explicit ObservedConnection(std::unique_ptr<data::Connection> connection)
        : m_connection(std::move(connection)) {}

    std::unique_ptr<data::TableCursor> openTable(const std::string& tableName) override {
        note("open");
        return std::make_unique<ObservedCursor>(m_connection->openTable(tableName));
    }

  private:
    std::unique_ptr<data::Connection> m_connection;
};

class ObservingDriver final : public data::Driver {
  public:
    explicit ObservingDriver(data::Driver& paradox) : m_paradox(paradox) {}

    std::string name() const override { return kObservingDriver; }
    data::ParamList defaultParams() const override { return m_paradox.defaultParams(); }
    std::unique_ptr<data::Connection> connect(const data::ParamList& params,
                                              const std::string& password,
                                              data::OpenMode mode) override {
        return std::make_unique<ObservedConnection>(m_paradox.connect(params, password, mode));
    }

  private:
    // Not owned: the engine's driver has to outlive this wrapper.
    data::Driver& m_paradox;
};

}  // namespace

void registerObservingDriver() {
    // The initialiser of a local static runs once per process, so repeated calls register nothing
    // more. If it throws, the next call tries again.
    static const bool registered = [] {
        data::Engine& engine = data::Engine::instance();
        engine.registerDriver(std::make_unique<ObservingDriver>(engine.driver("STANDARD")));
        return true;
    }();
    (void)registered;
}

std::vector<TableCall>& tableCalls() {
    // Entries stay from one test to the next until a caller clears the list.
    static std::vector<TableCall> calls;
    return calls;
}

}  // namespace apptest
