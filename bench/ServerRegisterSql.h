#pragma once
// The SQL of the server benchmark's register: the spellings of CGC a site's register holds, and
// the pass's rule said as one set-based statement, as a DBA would write it for each server.

#include <string>
#include <vector>

namespace bench {

enum class SqlServer { Firebird, PostgreSQL, SQLite };

// Statements that turn a register whose rows (key: the row's number in decimal digits, CGC: a
// CPF in 11 bare digits, Tipo NULL) were just inserted into one whose rows, by their number,
// hold every spelling the pass meets: a CPF bare, in its mask, with the label "CPF" glued in
// front or "cpf: " before its mask, followed by a superscript two; a CNPJ bare or spelled with
// blanks; 10 digits; no CGC; a Tipo already set; an alphanumeric CNPJ with right check digits
// in lower case and its mask, one with wrong check digits, and three letters before 11 digits
// (a candidate whose check digits are right only by chance).
std::vector<std::string> registerSpellings(SqlServer server, const std::string& table,
                                           const std::string& key);

// The statement that applies the pass's whole rule to `table` (columns CGC and Tipo by those
// names, the key `key`): the alphanumeric CNPJ first (its check digits computed in SQL, a
// labelled CPF left to the digit rule), else the digits of any spelling, 11 a CPF and 14 a
// CNPJ in their masks; Tipo F or J where it is NULL. PostgreSQL: one UPDATE, the digits by
// regexp_replace. Firebird 3, which has no regular-expression replace: one EXECUTE BLOCK, a
// cursor over the table with the rule in PSQL and an UPDATE of each changed row at the
// cursor. SQLite's SQL has no way to take the digits of a text: std::invalid_argument.
std::string setBasedRule(SqlServer server, const std::string& table, const std::string& key);

}  // namespace bench
