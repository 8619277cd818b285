// The pass over a large keyed Paradox register, through the engine, against its floor: a bare
// sequential rewrite of the same file (read each block, patch each record's CGC, write the block
// back, fsync). Prints both times, their ratio and the process's peak memory.
//
// usage: paradox-pass-bench [--rows N] [--dir DIR]   (defaults: 1000000 rows, a fresh temp dir)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "normalisation/DocumentRules.h"
#include "reliability/PassProcess.h"
#include "tools/Header.h"
#include "tools/TableWriter.h"
#include "tools/sample/SampleRows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "paradox-pass-bench: %s\n", message.c_str());
    std::exit(1);
}

// Every row holds a CPF in bare digits, so the pass rewrites every CGC.
std::string registerRows(std::uint32_t rows) {
    std::string text;
    text.reserve(rows * 40ull);
    char cgc[12];
    for (std::uint32_t i = 0; i < rows; ++i) {
        std::snprintf(cgc, sizeof cgc, "%011u", 10000000u + i * 7u);
        text += tools::sample::sampleClientCode(i, rows);
        text += '\t';
        text += cgc;
        text += "\t\tCliente ";
        text += std::to_string(i);
        text += '\n';
    }
    return text;
}

// Makes the register in a child process, so that the maker's memory does not count.
void makeRegister(const fs::path& dir, std::uint32_t rows) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            std::istringstream input(registerRows(rows));
            tools::makeTable(dir, "Cad_Clientes",
                             tools::parseFieldList(tools::sample::kSampleRegisterFields), {},
                             input);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        die("cannot make the register in " + dir.string());
    }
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

double runFloor(const fs::path& dbFile) {
    const auto start = Clock::now();
    const int fd = ::open(dbFile.c_str(), O_RDWR);
    if (fd < 0) {
        die("cannot open " + dbFile.string());
    }
    const auto head = readAt(fd, 0x800, 0);
    const tools::Header header = tools::parseHeader(head, dbFile.string());
    std::size_t cgcOffset = 0;
    std::size_t cgcSize = 0;
    for (const tools::FieldDescriptor& field : header.fields) {
        if (field.rawName == "CGC") {
            cgcSize = field.sizeByte;
            break;
        }
        cgcOffset += static_cast<std::size_t>(field.recordBytes());
    }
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
            unsigned char* field = bytes.data() + 6 + r * header.recordSize + cgcOffset;
            const std::string stored(reinterpret_cast<char*>(field),
                                     ::strnlen(reinterpret_cast<char*>(field), cgcSize));
            const auto written = normalisation::FormatarDocumento(stored).written;
            std::memset(field, 0, cgcSize);
            std::memcpy(field, written.data(), written.size());
        }
        if (::pwrite(fd, bytes.data(), bytes.size(), offset) !=
            static_cast<ssize_t>(bytes.size())) {
            die("cannot write " + dbFile.string());
        }
    }
    ::fsync(fd);
    ::close(fd);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t rows = 1000000;
    fs::path dir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            rows = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            die("usage: paradox-pass-bench [--rows N] [--dir DIR]");
        }
    }
    const bool ownDir = dir.empty();
    if (ownDir) {
        dir = fs::temp_directory_path() / ("tavelin-bench-" + std::to_string(::getpid()));
    }
    fs::create_directories(dir / "pass");
    fs::create_directories(dir / "floor");
    makeRegister(dir / "pass", rows);
    makeRegister(dir / "floor", rows);

    const double floor = runFloor(dir / "floor" / "Cad_Clientes.DB");
    const double pass = runPass(dir / "pass");
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);

    std::printf("rows                 %u\n", rows);
    std::printf("floor (block rewrite) %.3f s\n", floor);
    std::printf("pass through engine  %.3f s\n", pass);
    std::printf("ratio pass/floor     %.2f\n", pass / floor);
    std::printf("peak memory          %.1f MB\n", usage.ru_maxrss / 1024.0);
    if (ownDir) {
        fs::remove_all(dir);
    }
    return 0;
}
