/*
 * Generates rows of a client table as tab-separated text, each with a code, a taxpayer number, a
 * person type and a name. writeSampleRows drives the work: for each row it draws a document,
 * settles the type, then the name, and sends one line to the stream. One seeded generator passes
 * by reference through the helpers, so adding, dropping or reordering a draw changes the later
 * output for the same seed. The check-digit functions complete the numbers, which are then written
 * in varied styles or spoiled.
 */
#include "tools/sample/SampleRows.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace tools::sample {

namespace {

// Largest number four base-36 digits can hold, 1,679,615 or "ZZZZ"; numbering starts at 1, so it
// is also the row limit.
constexpr std::uint32_t kMaxBase36Codes = 36u * 36 * 36 * 36 - 1;

// A small generator whose sequence is the same on every platform (std::mt19937's is, but the
// standard distributions are not).
class Random {
  public:
    // The multiplier is odd and the arithmetic wraps at 32 bits, so different seeds give different
    // starting states.
    explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 0x9E3779B9u) {}
    std::uint32_t next() {
        // xorshift32
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    bool percent(std::uint32_t p) { return below(100) < p; }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }
    std::string digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            s += static_cast<char>('0' + below(10));
        }
        return s;
    }

  private:
    std::uint32_t m_state;
};

constexpr std::array<std::string_view, 24> kFirstNames{
    "João",    "José",   "Antônio", "Sebastião", "Conceição", "Ângela",  "Luís",   "Inês",
    "Cecília", "Márcia", "Cláudio", "Lúcia",     "Estêvão",   "Simão",   "Fábio",  "Júlia",
    "Maria",   "Ana",    "Paulo",   "Helena",    "Gonçalo",   "Vitória", "Mônica", "Otávio"};
constexpr std::array<std::string_view, 20> kSurnames{
    "da Silva", "Gonçalves", "Conceição", "Magalhães", "Araújo", "Simões",  "Brandão",
    "Assunção", "Guimarães", "Leão",      "Ribeiro",   "Sá",     "Estevão", "Fontes",
    "Calçada",  "Sousa",     "Damião",    "Peçanha",   "Lopes",  "Nóbrega"};
constexpr std::array<std::string_view, 12> kBusinesses{
    "Padaria",    "Comércio de Peças", "Açougue",   "Farmácia", "Construções", "Transportes",
    "Confecções", "Distribuidora",     "Papelaria", "Cerâmica", "Auto Peças",  "Mercearia"};
constexpr std::array<std::string_view, 6> kSuffixes{" Ltda",   " ME", " S.A.",
                                                    " EIRELI", "",    " Ltda."};

// Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: "João" has 5
// bytes but counts as 4.
int codePoints(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) != 0x80;
    }
    return n;
}

// Drops whole words from the end until at most 40 characters remain, the width of Nome. A longer
// name must contain a space, or erase throws std::out_of_range. The present lists give at most 38
// characters, so the loop matters only once longer entries are added.
std::string fitName(std::string name) {
    while (codePoints(name) > 40) {
        name.erase(name.find_last_of(' '));
    }
    return name;
}

std::string personName(Random& r) {
    std::string n = std::string(r.pick(kFirstNames)) + " " + std::string(r.pick(kSurnames));
    if (r.percent(50)) {
        n += ' ';
        n += r.pick(kSurnames);
    }
    return fitName(n);
}

std::string businessName(Random& r) {
    std::string n = std::string(r.pick(kBusinesses)) + " " +
                    (r.percent(50) ? std::string(r.pick(kFirstNames))
                                   : "São " + std::string(r.pick(kFirstNames))) +
                    std::string(r.pick(kSuffixes));
    return fitName(n);
}

std::string makeCpf(Random& r) {
    const std::string base = r.digits(9);
    return base + cpfCheckDigits(base);
}

// Eight root characters, four for the branch and two check digits make 14. Only the first eight
// can be letters, with 10 giving 'A' and 35 giving 'Z'.
std::string makeCnpj(Random& r, bool alphanumeric) {
    std::string base;
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t v = r.below(alphanumeric ? 36 : 10);
        base += static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10);
    }
    base += r.percent(80) ? "0001" : "000" + r.digits(1);
    return base + cnpjCheckDigits(base);
}

std::string maskCpf(const std::string& d) {
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9);
}
std::string maskCnpj(const std::string& d) {
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) +
           "-" + d.substr(12);
}

// A CPF written one of the ways operators write it.
std::string writeCpf(Random& r, const std::string& d) {
    switch (r.below(8)) {
        case 0:
        case 1:
        case 2:
            return d;
        case 3:
        case 4:
            return maskCpf(d);
        case 5:
            return std::string(" ").append(maskCpf(d)).append(" ");
        case 6:
            return std::string("CPF ").append(maskCpf(d));
        default:
            return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6);  // 123.456.78909
    }
}

// The longest form is the prefixed one, 5 + 14 = 19 characters, so it still fits the 20 of CGC.
std::string writeCnpj(Random& r, const std::string& d) {
    switch (r.below(8)) {
        case 0:
        case 1:
        case 2:
            return d;
        case 3:
        case 4:
            return maskCnpj(d);
        case 5:
            return d.substr(0, 2) + " " + d.substr(2, 3) + " " + d.substr(5, 3) + " " +
                   d.substr(8, 4) + " " + d.substr(12);
        case 6:
            return "CNPJ " + d;
        default:
            return d.substr(0, 5) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" +
                   d.substr(12);
    }
}

struct Document {
    std::string cgc;
    char kind;  // 'F', 'J' or 0 when it is neither
};

// One roll picks the category by cumulative bounds: 40% CPF, 30% digit CNPJ, 6% alphanumeric CNPJ,
// and 24% null, blank or invalid. kind is set only where the check digits were left correct, and
// writeSampleRows relies on it for the type and name.
Document makeDocument(Random& r) {
    const std::uint32_t roll = r.below(100);
    if (roll < 40) {
        return {writeCpf(r, makeCpf(r)), 'F'};
    }
    if (roll < 70) {
        return {writeCnpj(r, makeCnpj(r, false)), 'J'};
    }
    if (roll < 76) {
        return {writeCnpj(r, makeCnpj(r, true)), 'J'};
    }
    if (roll < 84) {
        return {"", 0};  // null
    }
    if (roll < 87) {
        return {std::string(1 + r.below(5), ' '), 0};  // blanks only
    }
    if (roll < 93) {
        static constexpr std::array<int, 4> kWrongLengths{10, 12, 13, 15};
        return {r.digits(r.pick(kWrongLengths)), 0};
    }
    if (roll < 97) {
        std::string d = makeCpf(r);
        // Adding 1 modulo 10 always yields another digit: 12345678909 becomes 12345678900.
        d[10] = static_cast<char>('0' + (d[10] - '0' + 1) % 10);  // wrong check digit
        return {r.percent(50) ? d : maskCpf(d), 0};
    }
    static constexpr std::array<std::string_view, 5> kJunk{"ISENTO", "000.000.000-00", "?",
                                                           "não tem", "0"};
    return {std::string(r.pick(kJunk)), 0};
}

}  // namespace

std::string cpfCheckDigits(const std::string& nine) {
    std::string d = nine;
    // Each round appends a digit that the next round includes. For 123456789 the weights 10 to 2
    // give 210, remainder 1, so 0; then 11 to 2 over ten digits give 255, remainder 2, so 11 - 2 =
    // 9, and the result is "09".
    for (int round = 0; round < 2; ++round) {
        int sum = 0;
        const int weight = static_cast<int>(d.size()) + 1;
        for (std::size_t i = 0; i < d.size(); ++i) {
            sum += (d[i] - '0') * (weight - static_cast<int>(i));
        }
        const int rest = sum % 11;
        d += static_cast<char>('0' + (rest < 2 ? 0 : 11 - rest));
    }
    return d.substr(9);
}

std::string cnpjCheckDigits(const std::string& twelve) {
    static constexpr std::array<int, 13> kWeights{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    std::string d = twelve;
    for (int round = 0; round < 2; ++round) {
        int sum = 0;
        const std::size_t skip = kWeights.size() - d.size();  // DV1 uses the last 12 weights
        for (std::size_t i = 0; i < d.size(); ++i) {
            // Subtracting '0' gives letters their ASCII code minus 48, so 'A' counts 17 and digits
            // keep their value.
            sum += (d[i] - '0') * kWeights[skip + i];
        }
        const int rest = sum % 11;
        d += static_cast<char>('0' + (rest < 2 ? 0 : 11 - rest));
    }
    return d.substr(12);
}

// rows chooses one scheme for the whole set, and i must be below it: a five-digit n would make the
// padding length wrap. Of 9999 rows, i = 9 gives "0010"; of 10000, it gives "000A". Digits precede
// letters in ASCII, so base-36 codes sort in numeric order.
std::string sampleClientCode(std::uint32_t i, std::uint32_t rows) {
    std::uint32_t n = i + 1;
    if (rows <= 9999) {
        std::string s = std::to_string(n);
        return std::string(4 - s.size(), '0') + s;
    }
    std::string s(4, '0');
    for (int k = 3; k >= 0; --k) {
        const std::uint32_t v = n % 36;
        s[k] = static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10);
        n /= 36;
    }
    return s;
}

void writeSampleRows(std::ostream& out, std::uint32_t rows, std::uint32_t seed) {
    // Checked before anything is written, so a refusal leaves out untouched.
    if (rows > kMaxBase36Codes) {
        throw std::invalid_argument("at most " + std::to_string(kMaxBase36Codes) +
                                    " rows: the 4-character client codes run out");
    }
    Random r(seed);
    std::string line;
    for (std::uint32_t i = 0; i < rows; ++i) {
        const Document doc = makeDocument(r);
        // The 30% draw happens only when kind is 0, because || and && stop early.
        const bool business = doc.kind == 'J' || (doc.kind == 0 && r.percent(30));
        char tipo = 0;
        const std::uint32_t t = r.below(100);
        if (t < 50) {
            tipo = 0;  // the pass fills it in
        } else if (t < 92) {
            tipo = doc.kind != 0 ? doc.kind : (business ? 'J' : 'F');
        } else {
            // With kind 0 this is always 'J', whatever business says.
            tipo = doc.kind == 'J' ? 'F' : 'J';  // disagrees with the number
        }
        // Cells go out unescaped: no list entry or generated text holds a tab, line break or
        // backslash.
        line = sampleClientCode(i, rows);
        line += '\t';
        line += doc.cgc;
        line += '\t';
        if (tipo != 0) {
            line += tipo;
        }
        line += '\t';
        line += r.percent(2) ? "" : business ? businessName(r) : personName(r);
        line += '\n';
        out << line;
    }
}

}  // namespace tools::sample
