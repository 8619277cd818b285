// The pass over a large keyed Paradox register, through the engine, against two floors that do
// the pass's work on the file's bytes with no engine in between (read each block, patch each
// record's CGC and empty Tipo):
//   - the same-discipline floor, the yardstick: it writes as the product does, one positioned
//     write per changed range, in steps of the engine's size, each step's ranges first written
//     to a journal file and synced, then the ranges written and the table synced, then the
//     journal emptied and synced;
//   - the block rewrite, the lower bound: each block written back whole, one sync at the end,
//     which the product may not do (a post never writes the bytes between two rows).
// The three results are compared byte for byte. Prints the times, the pass's ratio to each
// floor, the pass's own peak memory, and the time to open the register from a cold cache.
//
// usage: paradox-pass-bench [--rows N] [--block-size KIB] [--dir DIR] [--cold]
//   defaults: 1000000 rows, the block size the rows need (see registerShape), a fresh folder in
//   the system's temporary folder (or in DIR), removed at the end however the run ends; the
//   pass and the floors start from the cache as the maker left the registers (warm), or with
//   --cold each from a cold cache.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchRegister.h"
#include "normalisation/DocumentRules.h"
#include "platform/data/files/JournalFormat.h"
#include "platform/data/paradox/ParadoxDriver.h"
#include "reliability/PassProcess.h"
#include "tools/Header.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kProgram = "paradox-pass-bench";

[[noreturn]] void die(const std::string& message) {
    bench::die(kProgram, message);
}

// A stretch of work's wall time and the processor time this process spent in it, in its own
// code (user) and in the system's calls: what the work waits for is the rest.
struct Timing {
    double wall = 0;
    double user = 0;
    double system = 0;
};

Timing processorTimes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return {0, seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

template <typename Work>
Timing timed(Work&& work) {
    const Timing before = processorTimes();
    const auto start = Clock::now();
    work();
    const Timing after = processorTimes();
    return {std::chrono::duration<double>(Clock::now() - start).count(), after.user - before.user,
            after.system - before.system};
}

void printTiming(const char* what, const Timing& timing) {
    std::printf("%-32s %.3f s (processor: user %.3f s, system %.3f s)\n", what, timing.wall,
                timing.user, timing.system);
}

std::vector<unsigned char> readAt(int fd, std::size_t size, off_t offset) {
    std::vector<unsigned char> bytes(size);
    const ssize_t n = ::pread(fd, bytes.data(), size, offset);
    bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return bytes;
}

// Where a field lies in a record, and its size.
struct FieldPlace {
    std::size_t offset = 0;
    std::size_t size = 0;
};

FieldPlace placeOf(const tools::Header& header, const std::string& name) {
    FieldPlace place;
    for (const tools::FieldDescriptor& field : header.fields) {
        if (field.rawName == name) {
            place.size = field.sizeByte;
            return place;
        }
        place.offset += static_cast<std::size_t>(field.recordBytes());
    }
    die("the register has no field " + name);
}

// What the pass does to one record, done on its bytes.
void rewriteRecord(unsigned char* record, FieldPlace cgc, FieldPlace tipo) {
    char* cgcBytes = reinterpret_cast<char*>(record + cgc.offset);
    const std::string stored(cgcBytes, ::strnlen(cgcBytes, cgc.size));
    const normalisation::DocumentoNormalizado document = normalisation::normalizarDocumento(stored);
    if (document.kind == normalisation::DocumentKind::None) {
        return;
    }
    std::memset(cgcBytes, 0, cgc.size);
    std::memcpy(cgcBytes, document.written.data(), document.written.size());
    if (record[tipo.offset] == 0) {
        record[tipo.offset] =
            static_cast<unsigned char>(normalisation::personTypeLetter(document.kind));
    }
}

// The table file open for writing, its header and the places of the two fields the pass writes.
struct FloorTable {
    explicit FloorTable(const fs::path& dbFile) : path(dbFile.string()) {
        fd = ::open(dbFile.c_str(), O_RDWR);
        if (fd < 0) {
            die("cannot open " + path);
        }
        header = tools::parseHeader(readAt(fd, 0x800, 0), path);
        cgc = placeOf(header, "CGC");
        tipo = placeOf(header, "Tipo");
    }
    ~FloorTable() { ::close(fd); }
    FloorTable(const FloorTable&) = delete;
    FloorTable& operator=(const FloorTable&) = delete;

    // Calls `visit(bytes, offset, records)` for each data block in file order, records patched.
    template <typename Visit>
    void rewriteBlocks(Visit&& visit) const {
        const std::size_t blockSize = header.blockSize();
        std::vector<unsigned char> bytes(blockSize);
        for (std::uint32_t block = 1; block <= header.fileBlocks; ++block) {
            const off_t offset = header.headerSize + static_cast<off_t>(block - 1) * blockSize;
            const ssize_t got = ::pread(fd, bytes.data(), blockSize, offset);
            if (got < 6) {
                break;
            }
            const auto lastOffset = static_cast<std::int16_t>(bytes[4] | (bytes[5] << 8));
            const int records = lastOffset < 0 ? 0 : lastOffset / header.recordSize + 1;
            visit(bytes.data(), static_cast<std::size_t>(got), offset, records);
        }
    }

    void sync() const {
        if (::fdatasync(fd) != 0) {
            die("cannot sync " + path);
        }
    }

    std::string path;
    int fd = -1;
    tools::Header header;
    FieldPlace cgc;
    FieldPlace tipo;
};

void writeAt(int fd, const void* bytes, std::size_t size, off_t offset, const std::string& path) {
    if (::pwrite(fd, bytes, size, offset) != static_cast<ssize_t>(size)) {
        die("cannot write " + path);
    }
}

// The lower bound: every block patched and written back whole, one sync at the end.
void runBlockRewriteFloor(const fs::path& dbFile) {
    const FloorTable table(dbFile);
    table.rewriteBlocks([&](unsigned char* bytes, std::size_t size, off_t offset, int records) {
        for (int r = 0; r < records; ++r) {
            rewriteRecord(bytes + 6 + r * table.header.recordSize, table.cgc, table.tipo);
        }
        writeAt(table.fd, bytes, size, offset, table.path);
    });
    table.sync();
}

// The changed ranges of one step, with the bytes each held before and holds after.
struct FloorStep {
    struct Range {
        off_t offset;
        std::size_t length;
        std::size_t at;  // old bytes at bytes[at], new bytes right after them
    };
    std::vector<Range> ranges;
    std::string bytes;
};

// The yardstick: what the product's write discipline costs with nothing else around it. One
// positioned write per run of adjacent changed fields of a record, in steps of the engine's
// journal size, each step behind a journal as the engine writes it (J1 to J4 in
// ParadoxDriver.cpp): the journal written and synced, the ranges written, the table synced, the
// journal emptied and synced.
void runSameDisciplineFloor(const fs::path& dbFile) {
    const FloorTable table(dbFile);
    const fs::path journalPath = dbFile.parent_path() / "floor-journal";
    const int journal = ::open(journalPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (journal < 0) {
        die("cannot create " + journalPath.string());
    }
    const int folder = ::open(dbFile.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0 || ::fsync(folder) != 0) {
        die("cannot sync the folder of " + journalPath.string());
    }
    ::close(folder);

    const std::size_t stepBytes = paradox::DriverOptions{}.stepJournalBytes;
    FloorStep step;
    std::vector<char> journalBytes;
    const auto commit = [&] {
        if (step.ranges.empty()) {
            return;
        }
        // The journal's size as the engine's; its content the ranges and their bytes.
        journalBytes.assign(files::journalSizeOf(step.ranges.size(), step.bytes.size()), 0);
        std::memcpy(journalBytes.data() + journalBytes.size() - step.bytes.size(),
                    step.bytes.data(), step.bytes.size());
        writeAt(journal, journalBytes.data(), journalBytes.size(), 0, journalPath.string());
        if (::fdatasync(journal) != 0) {
            die("cannot sync " + journalPath.string());
        }
        for (const FloorStep::Range& range : step.ranges) {
            writeAt(table.fd, step.bytes.data() + range.at + range.length, range.length,
                    range.offset, table.path);
        }
        table.sync();
        if (::ftruncate(journal, 0) != 0 || ::fdatasync(journal) != 0) {
            die("cannot empty " + journalPath.string());
        }
        step.ranges.clear();
        step.bytes.clear();
    };

    const std::size_t recordSize = table.header.recordSize;
    std::vector<unsigned char> before(recordSize);
    table.rewriteBlocks([&](unsigned char* bytes, std::size_t, off_t offset, int records) {
        for (int r = 0; r < records; ++r) {
            unsigned char* record = bytes + 6 + r * recordSize;
            std::memcpy(before.data(), record, recordSize);
            rewriteRecord(record, table.cgc, table.tipo);
            // The runs of adjacent changed fields, each field whole.
            std::size_t fieldStart = 0;
            std::size_t runBegin = 0;
            std::size_t runEnd = 0;
            const auto flush = [&] {
                if (runEnd > runBegin) {
                    step.ranges.push_back({offset + off_t(6 + r * recordSize + runBegin),
                                           runEnd - runBegin, step.bytes.size()});
                    step.bytes.append(reinterpret_cast<const char*>(before.data()) + runBegin,
                                      runEnd - runBegin);
                    step.bytes.append(reinterpret_cast<const char*>(record) + runBegin,
                                      runEnd - runBegin);
                }
            };
            for (const tools::FieldDescriptor& field : table.header.fields) {
                const auto width = static_cast<std::size_t>(field.recordBytes());
                if (std::memcmp(before.data() + fieldStart, record + fieldStart, width) != 0) {
                    if (runEnd != fieldStart || runEnd == runBegin) {
                        flush();
                        runBegin = fieldStart;
                    }
                    runEnd = fieldStart + width;
                }
                fieldStart += width;
            }
            flush();
        }
        // As the engine: a step is committed when a block is left and its journal is big enough.
        if (files::journalSizeOf(step.ranges.size(), step.bytes.size()) >= stepBytes) {
            commit();
        }
    });
    commit();
    table.sync();
    ::close(journal);
    fs::remove(journalPath);
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A floor is only a floor if it does the pass's work: the files must end alike.
void expectSameBytes(const fs::path& passFile, const fs::path& floorFile) {
    const std::string pass = fileBytes(passFile);
    const std::string floor = fileBytes(floorFile);
    if (pass == floor) {
        return;
    }
    const auto mismatch = std::mismatch(pass.begin(), pass.end(), floor.begin(), floor.end());
    die("the floor's table differs from the pass's at byte " +
        std::to_string(mismatch.first - pass.begin()) + " (sizes " + std::to_string(pass.size()) +
        " and " + std::to_string(floor.size()) + ")");
}

int measure(const fs::path& dir, std::uint32_t rows, const bench::RegisterShape& shape, bool cold) {
    bench::makeRegister(dir / "pass", rows, shape);
    bench::makeRegister(dir / "same", rows, shape);
    bench::makeRegister(dir / "blocks", rows, shape);

    // The open from a cold cache on a copy of its own: the pass and the floor both start from
    // the cache as the maker left it.
    bench::makeRegister(dir / "open", rows, shape);
    bench::evictFromCache(dir / "open");
    const auto openStart = Clock::now();
    reliability::openAndCloseRegister(dir / "open");
    const double coldOpen = std::chrono::duration<double>(Clock::now() - openStart).count();
    std::filesystem::remove_all(dir / "open");

    if (cold) {
        for (const char* name : {"pass", "same", "blocks"}) {
            bench::evictFromCache(dir / name);
        }
    }
    const Timing same = timed([&] { runSameDisciplineFloor(dir / "same" / "Cad_Clientes.DB"); });
    const Timing blocks = timed([&] { runBlockRewriteFloor(dir / "blocks" / "Cad_Clientes.DB"); });
    bench::resetPeakMemory();
    const Timing pass = timed([&] { reliability::runRegisterPass(dir / "pass"); });
    const long peakKiB = bench::peakMemoryKiB();
    expectSameBytes(dir / "pass" / "Cad_Clientes.DB", dir / "same" / "Cad_Clientes.DB");
    expectSameBytes(dir / "pass" / "Cad_Clientes.DB", dir / "blocks" / "Cad_Clientes.DB");

    std::printf("rows                             %u (key A%d, blocks of %d KiB), %s cache\n", rows,
                shape.keyWidth, shape.blockKiB, cold ? "cold" : "warm");
    printTiming("floor, same discipline", same);
    printTiming("floor, block rewrite", blocks);
    printTiming("pass through engine", pass);
    std::printf("ratio pass/same-discipline floor %.2f\n", pass.wall / same.wall);
    std::printf("ratio pass/block rewrite         %.2f\n", pass.wall / blocks.wall);
    std::printf("open, cold cache                 %.3f s\n", coldOpen);
    std::printf("peak memory of pass              %.1f MB\n", peakKiB / 1024.0);
    std::printf("tables                           byte-for-byte equal\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t rows = 1000000;
    int blockKiB = 0;
    fs::path parent = fs::temp_directory_path();
    bool cold = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            rows = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--block-size" && i + 1 < argc) {
            blockKiB = std::atoi(argv[++i]);
        } else if (arg == "--dir" && i + 1 < argc) {
            parent = argv[++i];
        } else if (arg == "--cold") {
            cold = true;
        } else {
            die("usage: paradox-pass-bench [--rows N] [--block-size KIB] [--dir DIR] [--cold]");
        }
    }
    try {
        const bench::RegisterShape shape = bench::registerShape(rows, blockKiB);
        std::string folder = (parent / "tavelin-bench-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) {
            die("cannot make a folder in " + parent.string());
        }
        return bench::runThenRemove(folder, [&] { return measure(folder, rows, shape, cold); });
    } catch (const std::exception& error) {
        die(error.what());
    }
}
