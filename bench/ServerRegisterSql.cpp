/*
 * Builds SQL text for three servers and runs none of it. Dialect holds the server and spells the
 * pieces that differ between them, and the two public functions paste those pieces around the
 * table and key names, which go in exactly as given. registerSpellings returns updates that vary a
 * register of bare CPFs. setBasedRule returns one statement that brings such a register to the
 * written forms, and its check digit test repeats in SQL what checkDigitsOf asks of the
 * normalisation code.
 */
#include "bench/ServerRegisterSql.h"

#include <stdexcept>

#include "normalisation/AlphanumericCnpj.h"

namespace bench {
namespace {

// The base of the benchmark's alphanumeric CNPJ: twelve letters and digits.
constexpr std::string_view kAlphanumericBase = "12ABC345DE01";

// Its two check digits, right (`right`) or wrong.
std::string checkDigitsOf(std::string_view base, bool right) {
    normalisation::CnpjCharacters characters{};
    for (std::size_t i = 0; i < base.size(); ++i) {
        characters[i] = base[i];
    }
    // Tries 00 to 99 and returns the first pair whose validity equals `right`. By the sums in
    // rightCheckDigits the base gives 539, remainder 0, digit 0, then 498, remainder 3, digit 8.
    // So the right pair is 08 and the wrong one is 00, the first tried.
    for (int digits = 0; digits < 100; ++digits) {
        characters[12] = static_cast<char>('0' + digits / 10);
        characters[13] = static_cast<char>('0' + digits % 10);
        if (normalisation::hasValidCnpjCheckDigits(characters) == right) {
            return {characters[12], characters[13]};
        }
    }
    throw std::logic_error("no check digits found");
}

// Shifts only A to Z, so digits and mask signs pass unchanged and no locale matters.
std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The server's spelling of a few SQL pieces.
struct Dialect {
    SqlServer server;

    // `from` counts from 1, as SQL does, not from 0. `text` is pasted unquoted, so it must be a
    // column, a variable or an expression.
    std::string piece(const std::string& text, int from, int length) const {
        if (server == SqlServer::SQLite) {
            return "substr(" + text + ", " + std::to_string(from) + ", " + std::to_string(length) +
                   ")";
        }
        return "SUBSTRING(" + text + " FROM " + std::to_string(from) + " FOR " +
               std::to_string(length) + ")";
    }
    // `number` must be a single operand, such as a CAST or a sum in parentheses: in the % form a
    // bare sum would have only its last term divided.
    std::string remainder(const std::string& number, int by) const {
        if (server == SqlServer::SQLite) {
            return "(" + number + " % " + std::to_string(by) + ")";
        }
        return "MOD(" + number + ", " + std::to_string(by) + ")";
    }
    // The 178 that registerSpellings appends is no ASCII digit, so both rules drop it when they
    // collect digits and the row still counts as an 11-digit CPF.
    std::string character(int code) const {
        switch (server) {
            case SqlServer::Firebird:
                return "ASCII_CHAR(" + std::to_string(code) + ")";
            case SqlServer::PostgreSQL:
                return "CHR(" + std::to_string(code) + ")";
            case SqlServer::SQLite:
                break;
        }
        return "char(" + std::to_string(code) + ")";
    }
    std::string length(const std::string& text) const {
        return server == SqlServer::Firebird ? "CHAR_LENGTH(" + text + ")" : "length(" + text + ")";
    }
    std::string ascii(const std::string& character) const {
        return server == SqlServer::Firebird ? "ASCII_VAL(" + character + ")"
                                             : "ascii(" + character + ")";
    }

    // `text` (11 or 14 characters) in the mask of a CPF or a CNPJ.
    std::string cpfMask(const std::string& text) const {
        return piece(text, 1, 3) + " || '.' || " + piece(text, 4, 3) + " || '.' || " +
               piece(text, 7, 3) + " || '-' || " + piece(text, 10, 2);
    }
    std::string cnpjMask(const std::string& text) const {
        // 12ABC345DE0108 becomes 12.ABC.345/DE01-08.
        return piece(text, 1, 2) + " || '.' || " + piece(text, 3, 3) + " || '.' || " +
               piece(text, 6, 3) + " || '/' || " + piece(text, 9, 4) + " || '-' || " +
               piece(text, 13, 2);
    }

    // Whether the 14 characters of `text` (digits and upper-case letters) end in the check
    // digits of the first twelve: each character counts as its code minus 48.
    std::string rightCheckDigits(const std::string& text) const {
        // One table serves both digits, read from its end: 12 characters start at index 1 with
        // weight 5, 13 characters at index 0 with weight 6, and the last weight is 2 in both
        // cases.
        static constexpr int kWeights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        const auto digit = [&](int count) {
            std::string sum;
            for (int i = 0; i < count; ++i) {
                // 'A' counts as 65 - 48 = 17. A lower-case 'a' would count as 49, which is why
                // callers pass the upper-cased text.
                sum += (i ? " + " : "") + std::string("(") + ascii(piece(text, i + 1, 1)) +
                       " - 48) * " + std::to_string(kWeights[13 - count + i]);
            }
            const std::string r = remainder("(" + sum + ")", 11);
            return "CASE WHEN " + r + " < 2 THEN 0 ELSE 11 - " + r + " END";
        };
        // The second sum takes the 13th character as it stands in the text, which is sound because
        // the AND also requires that character to be right. The outer parentheses are needed too:
        // Firebird's IF takes its condition in them.
        std::string check = "(";
        check += ascii(piece(text, 13, 1)) + " - 48 = " + digit(12);
        check += " AND " + ascii(piece(text, 14, 1)) + " - 48 = " + digit(13) + ")";
        return check;
    }
};

}  // namespace

// The conditions exclude one another, so a row meets at most one statement and their order does
// not matter. Remainder 10 by 12 splits in two: row 10 gets the right alphanumeric CNPJ, row 22
// the wrong one. Remainders 2 and 3 add three digits to the 11 to make a CNPJ of 14: 12345678901
// becomes 12 345 678/9019-87 under remainder 3.
std::vector<std::string> registerSpellings(SqlServer server, const std::string& table,
                                           const std::string& key) {
    const Dialect sql{server};
    const std::string number = "CAST(" + key + " AS INTEGER)";
    const std::string right =
        std::string(kAlphanumericBase) + checkDigitsOf(kAlphanumericBase, true);
    const std::string wrong =
        std::string(kAlphanumericBase) + checkDigitsOf(kAlphanumericBase, false);
    // By the row's number modulo 12 (0 stays a bare CPF); 10 by its number modulo 24.
    const std::vector<std::pair<std::string, std::string>> spellings = {
        {sql.remainder(number, 12) + " = 1", "CGC = " + sql.cpfMask("CGC")},
        {sql.remainder(number, 12) + " = 2", "CGC = CGC || '123'"},
        {sql.remainder(number, 12) + " = 3", "CGC = " + sql.piece("CGC", 1, 2) + " || ' ' || " +
                                                 sql.piece("CGC", 3, 3) + " || ' ' || " +
                                                 sql.piece("CGC", 6, 3) + " || '/' || " +
                                                 sql.piece("CGC", 9, 3) + " || '9-87'"},
        {sql.remainder(number, 12) + " = 4", "CGC = 'CPF' || CGC"},
        {sql.remainder(number, 12) + " = 5", "CGC = 'cpf: ' || " + sql.cpfMask("CGC")},
        {sql.remainder(number, 12) + " = 6", "CGC = " + sql.piece("CGC", 2, 10)},
        {sql.remainder(number, 12) + " = 7", "CGC = NULL"},
        {sql.remainder(number, 12) + " = 8", "Tipo = 'J'"},
        {sql.remainder(number, 12) + " = 9", "CGC = CGC || " + sql.character(178)},
        {sql.remainder(number, 24) + " = 10",
         "CGC = '" +
             lowerCase(right.substr(0, 2) + "." + right.substr(2, 3) + "." + right.substr(5, 3) +
                       "/" + right.substr(8, 4) + "-" + right.substr(12)) +
             "'"},
        {sql.remainder(number, 24) + " = 22", "CGC = '" + wrong + "'"},
        {sql.remainder(number, 12) + " = 11", "CGC = 'ABC' || CGC"},
    };
    std::vector<std::string> statements;
    for (const auto& [where, set] : spellings) {
        statements.push_back("UPDATE " + table + " SET " + set + " WHERE " + where);
    }
    return statements;
}

std::string setBasedRule(SqlServer server, const std::string& table, const std::string& key) {
    const Dialect sql{server};
    switch (server) {
        // In `written` the inner CASE has no ELSE, so a candidate with wrong check digits yields
        // NULL and never falls through to the digit rule.
        case SqlServer::PostgreSQL: {
            // S: CGC; B: S without ".", "/" and "-"; U: B upper-cased; D: the digits of S; A: B is
            // an alphanumeric CNPJ candidate (12 letters or digits with a letter among them, 2
            // digits, not "CPF" and 11 digits); W: the written form; P: the person type.
            const std::string written = "CASE WHEN A = 1 THEN CASE WHEN " +
                                        sql.rightCheckDigits("U") + " THEN " + sql.cnpjMask("U") +
                                        " END WHEN " + sql.length("D") + " = 11 THEN " +
                                        sql.cpfMask("D") + " WHEN " + sql.length("D") +
                                        " = 14 THEN " + sql.cnpjMask("D") + " END";
            // The test of A matters for ABC12345678901: it holds 11 digits, yet as a candidate it
            // can only be written as a CNPJ, so its type must be J.
            const std::string tipo =
                "CASE WHEN A = 0 AND " + sql.length("D") + " = 11 THEN 'F' ELSE 'J' END";
            // Requiring a letter sends 14 plain digits to the digit rule, which does not test
            // check digits. A NULL CGC gives 0 here and a NULL W later, so its row is left alone.
            const std::string candidate =
                "CASE WHEN B ~ '^[A-Za-z0-9]{12}[0-9]{2}$' AND B ~ '[A-Za-z]' AND upper(B) !~ "
                "'^CPF[0-9]{11}$' THEN 1 ELSE 0 END";
            // The subqueries are nested because a SELECT cannot use its own aliases: s makes B and
            // D, c adds U and A, n adds W and P. The join back needs `key` to be unique.
            return "UPDATE " + table +
                   " AS t SET CGC = n.W, Tipo = COALESCE(t.Tipo, n.P) FROM "
                   "(SELECT K, " +
                   written + " AS W, " + tipo +
                   " AS P FROM (SELECT K, upper(B) "
                   "AS U, D, " +
                   candidate + " AS A FROM (SELECT " + key +
                   " AS K, translate(CGC, "
                   "'./-', '') AS B, regexp_replace(CGC, '[^0-9]', '', 'g') AS D FROM " +
                   table + ") AS s) AS c) AS n WHERE t." + key + " = n.K AND n.W IS NOT NULL";
        }
        case SqlServer::Firebird: {
            // One pass of a cursor over the table, the rule in PSQL: a set-based MERGE would
            // evaluate its derived columns (the digits, the upper-cased text) at each
            // reference, five times as slow. SIMILAR TO with the characters listed: a range
            // would follow the collation.
            const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
            // Serves both as a character class in SIMILAR TO and as the text POSITION searches for
            // each character.
            const std::string digits = "0123456789";
            // W is reset for each row because PSQL variables keep their values between turns of
            // the loop; otherwise a row without a result would receive the previous row's CGC. P
            // needs no reset, as it is set wherever W is. The ELSE belongs to the candidate test,
            // so wrong check digits leave W NULL. VARCHAR(20) holds the longest spelling made
            // above, 19 characters for "cpf: " and a masked CPF. The update goes through the
            // cursor, so `key` is not used.
            return "EXECUTE BLOCK AS DECLARE S VARCHAR(20); DECLARE B VARCHAR(20); DECLARE U "
                   "VARCHAR(20); DECLARE D VARCHAR(20); DECLARE C VARCHAR(1); DECLARE I INTEGER; "
                   "DECLARE W VARCHAR(20); DECLARE P VARCHAR(1); BEGIN "
                   "FOR SELECT CGC FROM " +
                   table +
                   " INTO :S AS CURSOR R DO BEGIN W = NULL; "
                   "IF (S IS NOT NULL) THEN BEGIN "
                   "B = REPLACE(REPLACE(REPLACE(S, '.', ''), '/', ''), '-', ''); "
                   "IF (B SIMILAR TO '[" +
                   letters + digits + "]{12}[" + digits + "]{2}' AND B SIMILAR TO '%[" + letters +
                   "]%' AND UPPER(B) NOT SIMILAR TO "
                   "'CPF[" +
                   digits +
                   "]{11}') THEN BEGIN U = UPPER(B); "
                   "IF " +
                   sql.rightCheckDigits("U") + " THEN BEGIN W = " + sql.cnpjMask("U") +
                   "; P = 'J'; END END ELSE BEGIN D = ''; I = 1; "
                   "WHILE (I <= CHAR_LENGTH(S)) DO BEGIN C = SUBSTRING(S FROM I FOR 1); "
                   "IF (POSITION(C IN '" +
                   digits +
                   "') > 0) THEN D = D || C; I = I + 1; END "
                   "IF (CHAR_LENGTH(D) = 11) THEN BEGIN W = " +
                   sql.cpfMask("D") +
                   "; P = 'F'; END ELSE IF (CHAR_LENGTH(D) = 14) THEN BEGIN W = " +
                   sql.cnpjMask("D") +
                   "; P = 'J'; END END END "
                   "IF (W IS NOT NULL) THEN UPDATE " +
                   table + " SET CGC = :W, TIPO = COALESCE(TIPO, :P) WHERE CURRENT OF R; END END";
        }
        case SqlServer::SQLite:
            break;
    }
    throw std::invalid_argument("SQLite's SQL cannot take the digits of a text");
}

}  // namespace bench
