#include "platform/data/paradox/ParadoxTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "platform/data/Errors.h"
#include "platform/data/files/RowLock.h"
#include "platform/data/paradox/Faults.h"
#include "platform/data/paradox/FieldDisplay.h"
#include "platform/data/paradox/OriginalEngineLocks.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"
#include "platform/text/FileNameText.h"

namespace paradox {
namespace {

Header readTableHeader(const files::File& file) {
    Header header = readHeader(file);
    const std::string& path = file.path();
    if (header.fileType != kKeyedTable && header.fileType != kUnkeyedTable) {
        throwDamaged(path, texts::damage::notATableFile(header.fileType));
    }
    if ((header.fileType == kKeyedTable) != (header.numKeyFields > 0)) {
        throwDamaged(path, texts::damage::kTypeAndKeyDisagree);
    }
    if (header.encrypted) {
        throw data::EngineError({texts::kEncrypted, data::tableLine(text::fileNameToCp1252(path)),
                                 texts::kRemovePassword});
    }
    if (header.needsRebuild) {
        throw data::EngineError({texts::kNeedsRebuild,
                                 data::tableLine(text::fileNameToCp1252(path)),
                                 texts::kRebuildFirst});
    }
    return header;
}

int tableCodePage(const Header& header, const std::string& path) {
    const int codePage = header.codePage ? int(*header.codePage) : kUndeclaredCodePage;
    if (!isConvertedCodePage(codePage)) {
        throw data::EngineError(
            {texts::kCodePageNotConverted, data::tableLine(text::fileNameToCp1252(path)),
             texts::codePageLine(codePage), handledCodePages(), texts::kConvertCodePage});
    }
    return codePage;
}

// Per column: whether the table's opener named it among the fields a change may touch (all
// when it named none).
std::vector<bool> namedColumns(const std::vector<data::ColumnInfo>& columns,
                               const std::vector<std::string>& names) {
    std::vector<bool> named(columns.size(), names.empty());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        for (const std::string& name : names) {
            named[i] = named[i] || text::equalsIgnoringAsciiCase(columns[i].name, name);
        }
    }
    return named;
}

// Per field: whether a post may change it (W3): an Alpha field that no key or index holds,
// among those the opener named.
std::vector<bool> writableFields(const Header& header, const std::vector<std::string>& indexOf,
                                 const std::vector<bool>& named) {
    std::vector<bool> writable(header.fields.size(), false);
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        writable[i] = header.fields[i].typeCode == kAlphaType && indexOf[i].empty() &&
                      i >= header.numKeyFields && named[i];
    }
    return writable;
}

// What in `header` contradicts the file of `fileSize` bytes whose chain is `chain`: the field
// and how, or "" when nothing does (the checks paradox-check makes of them).
std::string headerContradiction(const Header& header, const std::vector<ChainBlock>& chain,
                                std::uint64_t fileSize) {
    if (header.blocksInUse != chain.size()) {
        return texts::blocksInUseDisagree(header.blocksInUse, chain.size());
    }
    const std::uint64_t fullEnd =
        header.headerSize + std::uint64_t(header.fileBlocks) * header.blockSize;
    const std::uint64_t lastStart = fullEnd - (header.fileBlocks > 0 ? header.blockSize : 0);
    if (fileSize > fullEnd || (header.fileBlocks > 0 && fileSize <= lastStart)) {
        return texts::fileSizeDisagrees(header.fileBlocks, header.blockSize, header.headerSize,
                                        fileSize);
    }
    return {};
}

std::vector<data::ColumnInfo> describeColumns(const Header& header, const AlphaCodec& codec) {
    std::vector<data::ColumnInfo> columns;
    for (const FieldDescriptor& field : header.fields) {
        data::ColumnInfo column;
        column.name = codec.decodeName(field.rawName);
        column.isText = field.typeCode == kAlphaType;
        column.typeName = *typeName(field.typeCode);
        column.size = column.isText ? field.width : 0;
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace

struct Table::OpenedTable {
    TableFamily family;
    files::File file;
    bool writable = false;
};

// Opens the table's file for writing unless `readOnly` asks otherwise or the system refuses.
Table::OpenedTable Table::openTable(const std::string& directory, const std::string& tableName,
                                    bool readOnly) {
    TableFamily family = findFamily(directory, tableName);
    if (readOnly) {
        files::File file(family.tablePath, files::File::Mode::ReadOnly);
        return {std::move(family), std::move(file), false};
    }
    bool writable = false;
    files::File file = files::File::openForUpdate(family.tablePath, writable);
    return {std::move(family), std::move(file), writable};
}

Table::Table(const std::string& directory, const std::string& tableName, DriverOptions options,
             data::OpenMode mode, const std::vector<std::string>& changeableFields)
    : Table(openTable(directory, tableName, mode == data::OpenMode::ReadOnly), directory, tableName,
            options, mode, changeableFields) {}

Table::Table(OpenedTable table, const std::string& directory, const std::string& tableName,
             DriverOptions options, data::OpenMode mode,
             const std::vector<std::string>& changeableFields)
    : m_family(std::move(table.family)),
      m_writable(table.writable),
      m_readOnlyOpen(mode == data::OpenMode::ReadOnly),
      m_file(std::move(table.file)),
      m_header(readTableHeader(*m_file)),
      m_codec(tableCodePage(m_header, m_family.tablePath)),
      m_columns(describeColumns(m_header, m_codec)),
      m_indexOf(indexOfEachField(m_family, m_header)),
      m_named(namedColumns(m_columns, changeableFields)),
      m_chain(walkChain(*m_file, m_header)),
      m_layout(m_header, m_chain, writableFields(m_header, m_indexOf, m_named)),
      m_directory(directory),
      m_tableName(tableName),
      m_options(options) {
    if (m_header.writeProtected) {
        m_writable = false;
    }
    m_readOnlyForWriters = !m_writable;
    if (m_readOnlyOpen) {
        // W7: what a writer's open would find, the file closed again at once.
        try {
            bool writerCanWrite = false;
            files::File::openForUpdate(m_family.tablePath, writerCanWrite);
            m_readOnlyForWriters = !writerCanWrite || m_header.writeProtected;
        } catch (const data::EngineError& failure) {
            m_writerOpenFailure = {failure.what()};
        }
    }
    m_record.reserve(m_header.recordSize);
    if (!files::tryLock(*m_file, {files::kTableLockOffset, 1}, files::LockKind::Shared)) {
        throw data::EngineError({texts::kExclusiveUse,
                                 data::tableLine(text::fileNameToCp1252(m_family.tablePath)),
                                 texts::kCloseOtherTavelin});
    }
    m_journal.emplace(*m_file, directory, journalPathOf(m_family), m_layout, m_options.rowLockWait);
    // While the original engine's programs may be in, the table is read but not written: not
    // even to undo a stopped step (edit() says why).
    m_originalEngineIn = !m_family.originalEngineLocks.empty();
    m_headerContradiction = headerContradiction(m_header, m_chain, std::uint64_t(m_file->size()));
    if (m_readOnlyOpen) {
        // Only looked at: a step left in the journal stays there for a writer to undo.
        m_unfinishedStep = files::File::sizeOf(m_journal->path()).value_or(0) > 0;
        // W7: a writer that cannot undo it refuses to open the table.
        if (m_unfinishedStep && m_writerOpenFailure.empty() &&
            (m_readOnlyForWriters || m_originalEngineIn || !m_headerContradiction.empty())) {
            try {
                m_journal->refuseIfUnfinished(howToUndoAStoppedStep());
            } catch (const data::EngineError& failure) {
                m_writerOpenFailure = {failure.what()};
            }
        }
    } else if (m_writable && !m_originalEngineIn && m_headerContradiction.empty()) {
        m_journal->recover();
    } else {
        m_journal->refuseIfUnfinished(howToUndoAStoppedStep());
    }
    opened(enterBlockFrom(0));
}

Table::~Table() {
    // close() is where a failure is reported; a table destroyed without it still gets its posted
    // rows committed and synced, but a destructor has no way to report a failure (the journal
    // keeps every row whole all the same).
    try {
        close();
    } catch (const data::EngineError&) {
    }
}

std::vector<std::string> Table::howToUndoAStoppedStep() const {
    if (!m_headerContradiction.empty() && m_writable && !m_readOnlyOpen) {
        return {texts::undoneOnlyUnderAnAgreeingHeader(m_headerContradiction),
                texts::kRestoreToUndo};
    }
    if (!m_originalEngineIn) {
        return {texts::kOpenToUndo};
    }
    // Their lock files are what keeps the change from being undone (P3).
    std::vector<std::string> lines = {texts::kUndoneOnlyWithoutParadox};
    const std::vector<std::string> locks = describeOriginalEngineLocks(m_family);
    lines.insert(lines.end(), locks.begin(), locks.end());
    lines.emplace_back(texts::kCloseToUndo);
    return lines;
}

std::vector<std::string> Table::readOnlyReason() const {
    // Opened read-only on request: the request is the reason, unless a writer would find the
    // table read-only too (W7), for a reason of its own.
    if (m_readOnlyOpen && !m_readOnlyForWriters) {
        return {data::kOpenedReadOnlyReason};
    }
    return {data::reasonLine(m_header.writeProtected ? texts::kWriteProtected
                                                     : texts::kNotOpenForWriting)};
}

std::string Table::tableText() const {
    return text::fileNameToCp1252(m_family.tablePath);
}

std::vector<std::string> Table::rowLines() const {
    return {describeCurrentRow()};
}

std::uint64_t Table::recordOffset() const {
    return m_header.blockOffset(m_chain[m_chainPosition].number) + kBlockHeaderSize +
           m_recordIndex * m_header.recordSize;
}

std::string_view Table::currentRecord() const {
    return {m_block.data() + kBlockHeaderSize + m_recordIndex * m_header.recordSize,
            m_header.recordSize};
}

char* Table::currentRecordBytes() {
    return m_block.data() + kBlockHeaderSize + m_recordIndex * m_header.recordSize;
}

std::uint16_t Table::loadBlock(std::size_t position, std::vector<char>& buffer) const {
    const std::uint16_t number = m_chain[position].number;
    buffer.resize(m_header.blockSize);
    const std::size_t got = m_file->readAt(files::FileOffset(m_header.blockOffset(number)),
                                           buffer.data(), buffer.size());
    if (got < kBlockHeaderSize) {
        throwDamaged(m_family.tablePath, texts::damage::blockBeyondEnd(number));
    }
    const BlockHeader block =
        parseBlockHeader(reinterpret_cast<const unsigned char*>(buffer.data()));
    return recordsInBlock(block, number, m_header, got, m_family.tablePath);
}

bool Table::enterBlockFrom(std::size_t position) {
    for (; position < m_chain.size(); ++position) {
        if (m_chain[position].records == 0) {
            continue;  // emptied when the table was opened
        }
        const std::uint16_t records = loadBlock(position, m_spare);
        if (records > 0) {
            m_block.swap(m_spare);
            m_blockRecords = records;
            m_chainPosition = position;
            m_recordIndex = 0;
            return true;
        }
    }
    return false;
}

data::FieldValue Table::readValue(std::size_t column) const {
    const FieldDescriptor& field = m_header.fields[column];
    if (field.typeCode != kAlphaType) {
        throw data::EngineError({texts::kNotReadableAsText, data::fieldLine(m_columns[column].name),
                                 texts::typeLine(m_columns[column].typeName)});
    }
    return m_codec.decode(currentRecord().substr(field.offset, field.width));
}

std::vector<std::string> Table::editRefusalLines() const {
    if (!m_writerOpenFailure.empty()) {
        return m_writerOpenFailure;
    }
    return originalEngineInLines(m_family);
}

data::PostCheck Table::checkChanges(const std::vector<data::ColumnChange>& changes) const {
    m_checkedRecord.resize(m_header.recordSize);  // once: the record's size never changes
    std::memcpy(m_checkedRecord.data(), currentRecord().data(), m_header.recordSize);
    return checkChanges(changes, m_checkedRecord.data());
}

data::PostCheck Table::checkChangesToWrite(const std::vector<data::ColumnChange>& changes) {
    char* record = currentRecordBytes();
    m_record.assign(record, m_header.recordSize);
    const auto putBack = [&] { std::memcpy(record, m_record.data(), m_header.recordSize); };
    data::PostCheck check;
    try {
        check = checkChanges(changes, record);
    } catch (...) {
        putBack();
        throw;
    }
    if (!check.accepted()) {
        putBack();
    }
    return check;
}

void Table::refuseEditOfStore() const {
    if (m_originalEngineIn) {
        refuseWhileOriginalEngineIn(m_family);
    }
    if (!m_headerContradiction.empty()) {
        throw data::EngineError({texts::kHeaderContradictsFile,
                                 data::tableLine(text::fileNameToCp1252(m_family.tablePath)),
                                 texts::headerFieldLine(m_headerContradiction),
                                 texts::kRebuildOrRestore});
    }
}

void Table::lockRow() {
    if (!m_lockHeld) {
        const files::LockRange range = lockRangeOfCurrentRow();
        if (!files::lockWithin(*m_file, range, files::LockKind::Exclusive, m_options.rowLockWait)) {
            throw tableFailure(data::kRowHeld);
        }
        m_lockHeld = true;
        m_lock = range;
        m_postedUnderLock = false;
    } else if (m_options.lockScope == LockScope::Block) {
        return;  // the block has not left our hands since it was re-read
    }
    try {
        rereadLockedRows();
    } catch (const data::EngineError&) {
        releaseLock();
        throw;
    }
}

files::LockRange Table::lockRangeOfCurrentRow() const {
    if (m_options.lockScope == LockScope::Block) {
        const std::uint64_t block = m_header.blockOffset(m_chain[m_chainPosition].number);
        return {files::kRowLockBase + files::FileOffset(block),
                files::FileOffset(m_header.blockSize)};
    }
    return {files::kRowLockBase + files::FileOffset(recordOffset()), 1};
}

void Table::rereadLockedRows() {
    // One read from the block's start: its header tells whether the record is still there;
    // the records give their current values. With row scope the read stops at the current
    // record's end.
    const std::size_t recordEnd = kBlockHeaderSize + (m_recordIndex + 1) * m_header.recordSize;
    const std::size_t length =
        m_options.lockScope == LockScope::Block ? m_header.blockSize : recordEnd;
    m_spare.resize(length);
    const files::FileOffset start =
        files::FileOffset(m_header.blockOffset(m_chain[m_chainPosition].number));
    const std::size_t got = m_file->readAt(start, m_spare.data(), length);
    if (got < recordEnd) {
        failRowMoved();
    }
    const int last =
        parseBlockHeader(reinterpret_cast<const unsigned char*>(m_spare.data())).lastRecordOffset;
    if (last < 0 || std::size_t(last) < m_recordIndex * m_header.recordSize) {
        failRowMoved();
    }
    const std::size_t at = recordEnd - m_header.recordSize;
    if (m_header.numKeyFields > 0) {
        const FieldDescriptor& lastKey = m_header.fields[m_header.numKeyFields - 1];
        const std::size_t keyWidth = lastKey.offset + lastKey.width;
        if (std::memcmp(m_spare.data() + at, m_block.data() + at, keyWidth) != 0) {
            failRowMoved();  // another row now stands in this place
        }
    }
    if (m_options.lockScope == LockScope::Block) {
        const std::uint16_t records =
            recordsInBlock(parseBlockHeader(reinterpret_cast<const unsigned char*>(m_spare.data())),
                           m_chain[m_chainPosition].number, m_header, got, m_family.tablePath);
        m_block.swap(m_spare);
        m_blockRecords = records;
    } else {
        std::memcpy(m_block.data() + at, m_spare.data() + at, m_header.recordSize);
    }
}

void Table::failRowMoved() {
    releaseLock();
    throw tableFailure(data::kRowVanished);
}

void Table::releaseLock() {
    if (m_lockHeld && m_file) {
        m_lockHeld = false;
        files::unlock(*m_file, m_lock);
    }
}

data::PostCheck Table::checkChanges(const std::vector<data::ColumnChange>& changes,
                                    char* record) const {
    data::PostCheck check;
    for (const data::ColumnChange& change : changes) {
        const FieldDescriptor& field = m_header.fields[change.column];
        const std::string& name = m_columns[change.column].name;
        if (field.typeCode != kAlphaType) {
            throw data::EngineError({texts::kNotWritableAsText, data::fieldLine(name),
                                     texts::typeLine(m_columns[change.column].typeName)});
        }
        char* stored = record + field.offset;
        // The value as it was read: nothing to write. This also keeps stored characters that
        // read back as '?' (no Windows-1252 form) when a caller writes the whole row back.
        if (m_codec.readsAs({stored, field.width}, change.value)) {
            continue;
        }
        // A field the post may change takes the value at once (a refused check leaves `record`
        // unwritten); any other is encoded aside, to tell whether the value changes it.
        const std::string& index = m_indexOf[change.column];
        const bool changeable = m_named[change.column] && index.empty();
        std::array<char, 256> bytes;  // an alpha field holds at most 255 bytes
        char* encoding = changeable ? stored : bytes.data();
        bool encoded = true;
        if (change.value && change.value->size() > field.width) {
            encoded = false;
            check.reasons.push_back(
                data::valueTooLongReason(name, field.width, change.value->size()));
        } else {
            try {
                m_codec.encodeInto(change.value, encoding, field.width, name);
            } catch (const data::EngineError& error) {
                encoded = false;
                check.reasons.push_back({data::linesOf(error), ""});
            }
        }
        if (changeable) {
            continue;
        }
        // A value that cannot be stored changes the field all the same, as far as an index of
        // it is concerned: both reasons are said at once.
        if (encoded && std::memcmp(bytes.data(), stored, field.width) == 0) {
            continue;
        }
        if (!m_named[change.column]) {
            throw data::EngineError({texts::kFieldNotNamed, data::fieldLine(name),
                                     describeCurrentRow(), data::tableLine(tableText()),
                                     texts::kFieldNotNamedWhatToDo});
        }
        const bool key = change.column < m_header.numKeyFields;
        check.reasons.push_back(
            {{key ? data::kKeyFieldChanged : data::kIndexedFieldChanged, data::fieldLine(name),
              texts::indexLine(text::fileNameToCp1252(index))},
             key ? texts::kTakeOutOfKey : texts::kRemoveFromIndex});
    }
    if (!check.accepted()) {
        check.where = {data::tableLine(tableText()), describeCurrentRow()};
    }
    return check;
}

std::string Table::describeCurrentRow() const {
    return describeRow(currentRecord(), m_chainPosition, m_recordIndex);
}

std::string Table::describeRow(std::string_view record, std::size_t chainPosition,
                               std::size_t recordIndex) const {
    if (m_header.numKeyFields == 0) {
        std::uint64_t number = recordIndex + 1;
        for (std::size_t position = 0; position < chainPosition; ++position) {
            number += m_chain[position].records;
        }
        return data::recordLine(number);
    }
    std::vector<data::KeyPart> key;
    for (std::size_t i = 0; i < m_header.numKeyFields; ++i) {
        const FieldDescriptor& field = m_header.fields[i];
        key.push_back({m_columns[i].name,
                       shownValue(field, record.substr(field.offset, field.width), m_codec)});
    }
    return data::keyLine(key);
}

void Table::writeRow(const std::vector<data::ColumnChange>& /*changes*/) {
    // The block holds the record as the accepted check made it, m_record its bytes before this
    // post (for a record new to the step, its bytes before the step).
    const std::uint64_t start = recordOffset();
    if (m_stepRecord == start) {
        // Posted again in the same step: its ranges are taken anew against its bytes from
        // before the step, so the journal keeps what the file holds.
        m_step.dropFrom(m_stepRecordRanges);
    } else {
        ++m_stepRows;
        m_stepRecord = start;
        m_stepRecordRanges = m_step.ranges().size();
        m_stepRecordBefore.swap(m_record);
    }
    addChangedRanges(start);
    m_lastPostedPosition = m_chainPosition;
    m_lastPostedIndex = m_recordIndex;
    m_postedUnderLock = true;
    if (m_options.lockScope == LockScope::Row) {
        setLockAside();
        commitStep();
    }
}

void Table::addChangedRanges(std::uint64_t recordStart) {
    // One range per run of adjacent changed fields, each field whole. No byte of a field the
    // post does not change is ever written, so a program outside our locks that changed another
    // field (or another row) keeps its change; a register's CGC and Tipo, side by side, make one
    // write. Only the fields a post may change are compared: the check writes no other, and the
    // record is not re-read while its step holds it.
    const char* before = m_stepRecordBefore.data();
    const char* after = currentRecord().data();
    std::size_t runBegin = 0;
    std::size_t runEnd = 0;                        // no run while runEnd == runBegin
    std::vector<files::RecordRun>& runs = m_runs;  // reused, so that a post never allocates
    runs.clear();
    const auto flush = [&] {
        if (runEnd > runBegin) {
            runs.emplace_back(runBegin, runEnd);
        }
    };
    for (const auto& [begin, end] : m_layout.changeableRuns()) {
        if (std::memcmp(before + begin, after + begin, end - begin) == 0) {
            continue;
        }
        if (runEnd > runBegin && runEnd == begin) {
            runEnd = end;
            continue;
        }
        flush();
        runBegin = begin;
        runEnd = end;
    }
    flush();
    // J9: the journal knows each record's row by what the step does not change.
    const std::uint64_t row = m_layout.rowIdentity({before, m_header.recordSize}, runs);
    for (const auto& [begin, end] : runs) {
        m_step.add(recordStart + begin, before + begin, after + begin, end - begin, recordStart,
                   row);
    }
}

void Table::setLockAside() {
    if (!m_lockHeld) {
        return;
    }
    m_lockHeld = false;
    if (m_postedUnderLock) {
        m_setAside.push_back(m_lock);
    } else {
        files::unlock(*m_file, m_lock);
    }
}

void Table::releaseLocksSetAside() {
    files::unlockAll(*m_file, m_setAside);
    m_setAside.clear();
}

void Table::commitStep() {
    try {
        if (!m_step.empty()) {
            // P3: a Paradox program may have come in since the table was opened.
            refuseWhileOriginalEngineIn(findFamily(m_directory, m_tableName));
        }
        m_journal->commit(m_step);
    } catch (const data::EngineError& failure) {
        noteWriteFailed();
        m_step.clear();
        m_stepRecord = kNoRecord;
        releaseLocksSetAside();
        m_stepRows = 0;
        std::string message = failure.what();
        const std::string table = data::tableLine(tableText());
        if (message.find("\n" + table) == std::string::npos) {
            message += "\n" + table;
        }
        for (const std::string& line : whatTheTableHolds()) {
            message += "\n" + line;
        }
        throw data::EngineError(message);
    }
    if (m_stepRows > 0) {
        m_rowsKept += m_stepRows;
        m_lastKept = m_stepRecordBefore;  // its key fields, which a post never changes
        m_lastKeptPosition = m_lastPostedPosition;
        m_lastKeptIndex = m_lastPostedIndex;
    }
    m_stepRows = 0;
    m_step.clear();
    m_stepRecord = kNoRecord;
    releaseLocksSetAside();
}

std::vector<std::string> Table::whatTheTableHolds() const {
    if (m_rowsKept == 0) {
        return {data::kNoChangeKept, data::kNextPressFromTheStart};
    }
    return {data::changesKeptLine(m_rowsKept),
            data::lastKeptLine(describeRow(m_lastKept, m_lastKeptPosition, m_lastKeptIndex)),
            data::kNextPressFromTheStart};
}

void Table::dropEdit() {
    setLockAside();
    commitStep();
}

void Table::moveNext() {
    if (m_options.lockScope == LockScope::Row || m_recordIndex + 1 >= m_blockRecords) {
        // Leaving the block: its lock stays until its rows are in the table, and the rows are
        // put there once the step is big enough to pay for the journal's syncs.
        setLockAside();
        if (m_step.journalSize() >= m_options.stepJournalBytes) {
            commitStep();
        } else if (m_step.empty()) {
            releaseLocksSetAside();
        }
    }
    if (m_recordIndex + 1 < m_blockRecords) {
        ++m_recordIndex;
        return;
    }
    enterBlockFrom(m_chainPosition + 1);  // at the end: stays on the last row
}

void Table::closeStore() {
    std::exception_ptr failure;
    try {
        setLockAside();
        commitStep();
        if (m_writable && !writeHasFailed() && !m_originalEngineIn &&
            m_headerContradiction.empty()) {
            // Also when this open wrote nothing: success is never reported over rows that an
            // earlier process wrote and did not sync.
            m_file->syncData();
            m_journal->removeIfIdle();
        }
    } catch (const data::EngineError&) {
        failure = std::current_exception();
    }
    m_journal.reset();
    // The descriptor closes (dropping every lock) on the way out, whatever happened above.
    m_file.reset();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace paradox
