#include "platform/data/paradox/TableFamily.h"

#include <algorithm>

#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/files/FileSystem.h"
#include "platform/data/files/FileTexts.h"
#include "platform/data/paradox/Faults.h"
#include "platform/data/paradox/Header.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/FileNameText.h"

namespace paradox {
namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (text::asciiUpper(c) >= 'A' && text::asciiUpper(c) <= 'F');
}

// "Xnn" (two hex digits) or "XGn" (one or more hex digits), upper-cased extension.
bool isSecondaryIndexExtension(const std::string& ext) {
    if (ext.size() == 3 && ext[0] == 'X' && isHex(ext[1]) && isHex(ext[2])) {
        return true;
    }
    if (ext.size() >= 3 && ext.compare(0, 2, "XG") == 0) {
        for (std::size_t i = 2; i < ext.size(); ++i) {
            if (!isHex(ext[i])) {
                return false;
            }
        }
        return true;
    }
    return false;
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// How many fields at the end of an X file's records are not table fields: maintained indexes
// end with "Blk Num"; non-maintained ones with "Tup No", "Blk Num" and "Tup Offset".
std::size_t tieBreakerFields(const Header& index) {
    return (index.fileType == kMaintainedIndex || index.fileType == kMaintainedComposite) ? 1 : 3;
}

void noteIndex(std::vector<std::string>& indexOf, std::size_t field, const std::string& name) {
    if (field < indexOf.size() && indexOf[field].empty()) {
        indexOf[field] = name;
    }
}

// The table fields an index holds, from its header's field-number list; each number must name a
// table field of the same name, or the header is damaged. A maintained index's key is its
// fields followed by the table's key fields; a non-maintained one's records are its fields and
// the three tie-breakers. Only the index's own fields carry table field numbers (the highest bit
// is a flag, as in 0x8001).
void noteNumberedFields(std::vector<std::string>& indexOf, const std::string& path,
                        const Header& index, const Header& table) {
    const bool maintained =
        index.fileType == kMaintainedIndex || index.fileType == kMaintainedComposite;
    const std::size_t others = maintained ? table.numKeyFields + 1 : tieBreakerFields(index);
    if (index.fields.size() <= others ||
        (maintained && index.numKeyFields != index.fields.size() - 1)) {
        throwDamaged(path, texts::damage::indexFieldsDoNotFollow(maintained));
    }
    const std::string name = fileNameOf(path);
    for (std::size_t i = 0; i < index.fields.size() - others; ++i) {
        const std::size_t number = index.fieldNumbers[i] & 0x7FFF;
        if (number == 0 || number > table.fields.size() ||
            !text::equalsIgnoringAsciiCase(index.fields[i].rawName,
                                           table.fields[number - 1].rawName)) {
            throwDamaged(
                path, texts::damage::indexFieldNotInTable(i + 1, index.fields[i].rawName, number));
        }
        noteIndex(indexOf, number - 1, name);
    }
}

// Files without a field-number list (version 3): every way the file tells which fields it
// holds counts, the field it starts with (byte 0x15), the number in an .Xnn name and the field
// names it lists. Taking all of them can only refuse more changes, never fewer.
void noteUnnumberedFields(std::vector<std::string>& indexOf, const std::string& path,
                          const Header& index, const Header& table) {
    const std::string name = fileNameOf(path);
    noteIndex(indexOf, std::size_t(index.indexFirstField) - 1, name);
    const std::string ext = text::asciiUpper(name.substr(name.rfind('.') + 1));
    if (ext.size() == 3 && ext[1] != 'G') {
        noteIndex(indexOf, std::stoul(ext.substr(1), nullptr, 16) - 1, name);
    }
    const std::size_t held =
        index.fields.size() - std::min(index.fields.size(), tieBreakerFields(index));
    for (std::size_t i = 0; i < held; ++i) {
        for (std::size_t f = 0; f < table.fields.size(); ++f) {
            if (text::equalsIgnoringAsciiCase(index.fields[i].rawName, table.fields[f].rawName)) {
                noteIndex(indexOf, f, name);
            }
        }
    }
}

void addSecondaryIndex(std::vector<std::string>& indexOf, const std::string& path,
                       const Header& table) {
    const files::File file(path, files::File::Mode::ReadOnly);
    const Header index = readHeader(file);
    if (index.fileType != kSecondaryIndex && index.fileType != kMaintainedIndex &&
        index.fileType != kCompositeIndex && index.fileType != kMaintainedComposite) {
        throwDamaged(path, texts::damage::secondaryIndexFileType(index.fileType));
    }
    if (index.encrypted) {
        throwDamaged(path, texts::damage::kSecondaryIndexEncrypted);
    }
    if (index.fieldNumbers.empty()) {
        noteUnnumberedFields(indexOf, path, index, table);
    } else {
        noteNumberedFields(indexOf, path, index, table);
    }
}

}  // namespace

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(files::kPathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

TableFamily findFamily(const std::string& directory, const std::string& tableName) {
    std::string stem = tableName;
    if (stem.size() > 3 && text::equalsIgnoringAsciiCase(stem.substr(stem.size() - 3), ".DB")) {
        stem.resize(stem.size() - 3);
    }
    const auto notFound = [&] {
        return data::EngineError({data::kTableDoesNotExist, data::tableLine(tableName),
                                  files::texts::directoryLine(text::fileNameToCp1252(directory))});
    };
    if (stem.empty() || stem.find_first_of(files::kPathSeparators) != std::string::npos ||
        stem.find('\0') != std::string::npos) {
        throw notFound();
    }
    std::vector<std::string> tables;
    std::vector<std::string> primaries;
    TableFamily family;
    for (const std::string& name : files::listDirectory(directory)) {
        if (text::equalsIgnoringAsciiCase(name, "PARADOX.LCK") ||
            text::equalsIgnoringAsciiCase(name, "PDOXUSRS.LCK") ||
            text::equalsIgnoringAsciiCase(name, stem + ".LCK")) {
            family.originalEngineLocks.push_back(directory + files::kPathSeparator + name);
            continue;
        }
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || !text::equalsIgnoringAsciiCase(name.substr(0, dot), stem)) {
            continue;
        }
        const std::string ext = text::asciiUpper(name.substr(dot + 1));
        const std::string path = directory + files::kPathSeparator + name;
        if (ext == "DB") {
            tables.push_back(name);
            family.tablePath = path;
        } else if (ext == "PX") {
            primaries.push_back(name);
            family.primaryIndex = path;
        } else if (ext == "DB-JOURNAL") {
            family.journals.push_back(path);
        } else if (isSecondaryIndexExtension(ext)) {
            family.secondaryIndexes.push_back(path);
        }
    }
    std::ranges::sort(family.journals);
    if (tables.empty()) {
        throw notFound();
    }
    for (const auto* found : {&tables, &primaries}) {
        if (found->size() > 1) {
            throw data::EngineError({texts::kSeveralFilesByCase,
                                     texts::filesLine(text::fileNameToCp1252(joinNames(*found))),
                                     files::texts::directoryLine(text::fileNameToCp1252(directory)),
                                     texts::kKeepOneByCase});
        }
    }
    return family;
}

std::vector<std::string> indexOfEachField(const TableFamily& family, const Header& table) {
    std::vector<std::string> indexOf(table.fields.size());
    if (table.numKeyFields > 0) {
        if (!family.primaryIndex) {
            const std::string name = fileNameOf(family.tablePath);
            throw data::EngineError(
                {texts::kPrimaryIndexMissing,
                 data::tableLine(text::fileNameToCp1252(family.tablePath)),
                 texts::missingLine(text::fileNameToCp1252(name.substr(0, name.rfind('.'))) +
                                    ".PX"),
                 texts::kRestoreOrRebuildPrimaryIndex});
        }
        const files::File file(*family.primaryIndex, files::File::Mode::ReadOnly);
        const Header index = readHeader(file);
        if (index.fileType != kPrimaryIndex) {
            throwDamaged(*family.primaryIndex, texts::damage::kNotPrimaryIndex);
        }
        // The index holds the key fields and three shorts: a table whose key count disagrees
        // (a damaged header) would let key fields be written as if they were not keys.
        std::size_t keyWidth = 0;
        for (std::size_t i = 0; i < table.numKeyFields && i < table.fields.size(); ++i) {
            keyWidth += table.fields[i].width;
        }
        if (index.numFields != table.numKeyFields || index.recordSize != keyWidth + 6) {
            throw data::EngineError({texts::kKeyDisagreesWithIndex,
                                     data::tableLine(text::fileNameToCp1252(family.tablePath)),
                                     texts::indexLine(text::fileNameToCp1252(*family.primaryIndex)),
                                     texts::kRestoreOrRebuild});
        }
        for (std::size_t i = 0; i < table.numKeyFields; ++i) {
            indexOf[i] = fileNameOf(*family.primaryIndex);
        }
    }
    for (const std::string& path : family.secondaryIndexes) {
        addSecondaryIndex(indexOf, path, table);
    }
    return indexOf;
}

std::string journalPathOf(const TableFamily& family) {
    if (family.journals.empty()) {
        return family.tablePath + "-journal";
    }
    if (family.journals.size() == 1) {
        return family.journals.front();
    }
    std::vector<std::string> lines = {texts::kSeveralJournals,
                                      data::tableLine(text::fileNameToCp1252(family.tablePath))};
    for (const std::string& journal : family.journals) {
        lines.push_back(files::texts::journalLine(text::fileNameToCp1252(journal)));
    }
    lines.emplace_back(texts::kMoveTheJournalsAside);
    throw data::EngineError(lines);
}

}  // namespace paradox
