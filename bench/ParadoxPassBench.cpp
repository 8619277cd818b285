// The pass over a large keyed Paradox register, through the engine, against its floor: a bare
// sequential rewrite of the same file that writes exactly the bytes the pass writes (read each
// block, patch each record's CGC and empty Tipo, write the block back, fsync). The two results
// are compared byte for byte. Prints both times, their ratio, the pass's own peak memory, and
// the time to open the register from a cold cache.
//
// usage: paradox-pass-bench [--rows N] [--block-size KIB] [--dir DIR]
//   defaults: 1000000 rows, the block size the rows need (see registerShape), a fresh folder in
//   the system's temporary folder (or in DIR), removed at the end however the run ends.

#include <fcntl.h>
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
#include "reliability/PassProcess.h"
#include "tools/Header.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kProgram = "paradox-pass-bench";

[[noreturn]] void die(const std::string& message) {
    bench::die(kProgram, message);
}

double runPass(const fs::path& dir) {
    const auto start = Clock::now();
    reliability::runRegisterPass(dir);
    return std::chrono::duration<double>(Clock::now() - start).count();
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

double runFloor(const fs::path& dbFile) {
    const auto start = Clock::now();
    const int fd = ::open(dbFile.c_str(), O_RDWR);
    if (fd < 0) {
        die("cannot open " + dbFile.string());
    }
    const auto head = readAt(fd, 0x800, 0);
    const tools::Header header = tools::parseHeader(head, dbFile.string());
    const FieldPlace cgc = placeOf(header, "CGC");
    const FieldPlace tipo = placeOf(header, "Tipo");
    const std::size_t blockSize = header.blockSize();
    for (std::uint32_t block = 1; block <= header.fileBlocks; ++block) {
        const off_t offset = header.headerSize + static_cast<off_t>(block - 1) * blockSize;
        std::vector<unsigned char> bytes = readAt(fd, blockSize, offset);
        if (bytes.size() < 6) {
            break;
        }
        const auto lastOffset = static_cast<std::int16_t>(bytes[4] | (bytes[5] << 8));
        const int records = lastOffset < 0 ? 0 : lastOffset / header.recordSize + 1;
        for (int r = 0; r < records; ++r) {
            rewriteRecord(bytes.data() + 6 + r * header.recordSize, cgc, tipo);
        }
        if (::pwrite(fd, bytes.data(), bytes.size(), offset) !=
            static_cast<ssize_t>(bytes.size())) {
            die("cannot write " + dbFile.string());
        }
    }
    if (::fsync(fd) != 0) {
        die("cannot sync " + dbFile.string());
    }
    ::close(fd);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The floor is only a floor if it does the pass's work: both files must end alike.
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

int measure(const fs::path& dir, std::uint32_t rows, const bench::RegisterShape& shape) {
    bench::makeRegister(dir / "pass", rows, shape);
    bench::makeRegister(dir / "floor", rows, shape);

    // The open from a cold cache on a copy of its own: the pass and the floor both start from
    // the cache as the maker left it.
    bench::makeRegister(dir / "open", rows, shape);
    bench::evictFromCache(dir / "open");
    const auto openStart = Clock::now();
    reliability::openAndCloseRegister(dir / "open");
    const double coldOpen = std::chrono::duration<double>(Clock::now() - openStart).count();
    std::filesystem::remove_all(dir / "open");

    const double floor = runFloor(dir / "floor" / "Cad_Clientes.DB");
    bench::resetPeakMemory();
    const double pass = runPass(dir / "pass");
    const long peakKiB = bench::peakMemoryKiB();
    expectSameBytes(dir / "pass" / "Cad_Clientes.DB", dir / "floor" / "Cad_Clientes.DB");

    std::printf("rows                  %u (key A%d, blocks of %d KiB)\n", rows, shape.keyWidth,
                shape.blockKiB);
    std::printf("floor (block rewrite) %.3f s\n", floor);
    std::printf("pass through engine   %.3f s\n", pass);
    std::printf("ratio pass/floor      %.2f\n", pass / floor);
    std::printf("open, cold cache      %.3f s\n", coldOpen);
    std::printf("peak memory of pass   %.1f MB\n", peakKiB / 1024.0);
    std::printf("tables                byte-for-byte equal\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t rows = 1000000;
    int blockKiB = 0;
    fs::path parent = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            rows = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--block-size" && i + 1 < argc) {
            blockKiB = std::atoi(argv[++i]);
        } else if (arg == "--dir" && i + 1 < argc) {
            parent = argv[++i];
        } else {
            die("usage: paradox-pass-bench [--rows N] [--block-size KIB] [--dir DIR]");
        }
    }
    try {
        const bench::RegisterShape shape = bench::registerShape(rows, blockKiB);
        std::string folder = (parent / "tavelin-bench-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) {
            die("cannot make a folder in " + parent.string());
        }
        return bench::runThenRemove(folder, [&] { return measure(folder, rows, shape); });
    } catch (const std::exception& error) {
        die(error.what());
    }
}
