#pragma once
// The files of one table, found in its directory without regard to case (CAD_CLIENTES.DB,
// Cad_Clientes.db ...), and what the indexes among them cover.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace paradox {

struct Header;

struct TableFamily {
    std::string tablePath;                      // the .DB
    std::optional<std::string> primaryIndex;    // the .PX, when present
    std::vector<std::string> secondaryIndexes;  // every .Xnn and .XGn
    // The original engine's lock files in the directory: PARADOX.LCK, PDOXUSRS.LCK and the
    // table's own .LCK, in whatever case they are written.
    std::vector<std::string> originalEngineLocks;
    // The journals left beside the table: every entry named as the .DB with "-journal" after it,
    // in whatever case (so that a table renamed by case keeps its journal), sorted by name.
    // More than one is for the journal's owner to refuse.
    std::vector<std::string> journals;
};

// Finds `tableName` (with or without its ".DB") in `directory`, its journals and the lock files
// there. Names are compared by ASCII case only, never by the locale's rules. Raises
// EngineError when the table is missing, or when several files differ only in case so that the
// choice would be a guess.
TableFamily findFamily(const std::string& directory, const std::string& tableName);

// For each field of the table, the file name of an index that holds it (the .PX for key
// fields, else the first .Xnn/.XGn found that holds it), or "" when no index does. Reads the
// header of every index file; a keyed table without its .PX and an index file that is not a
// valid Paradox index raise EngineError naming the file.
std::vector<std::string> indexOfEachField(const TableFamily& family, const Header& table);

// The journal's path for the table of `family`: the one entry beside the table named as it with
// "-journal" after it, in any case (a table renamed by case keeps its journal), or that name
// when there is none. Two entries whose names differ only in case are refused, naming both.
std::string journalPathOf(const TableFamily& family);

// The last component of a path.
std::string fileNameOf(const std::string& path);

}  // namespace paradox
