/*
 * Supplies the pieces from which the engine's error messages are put together. Journal.cpp builds
 * a message as a list of lines: a sentence saying what failed, the table's and the journal's
 * lines, then a reason or what to do. Constants that start in lower case are fragments, such as
 * the reasons Journal::refuse hands to data::reasonLine; those with a capital and a full stop
 * stand as lines of their own. Texts with a value in them are functions, defined in FileTexts.cpp.
 */
#pragma once
// The file engine's texts for the operator, in Portuguese, in one place (Windows-1252). The
// lines every part of the engine shares (table, reason) are the data layer's, in
// platform/data/Errors.h; the system's own reason keeps the system's language.

#include <string>

namespace files::texts {

// Some literals here are cut in mid-word: a hex escape swallows the hex digits after it, so a
// letter from a to f that follows one must begin a new literal.
inline constexpr const char* kSyncFailed =
    "N\xE3o foi poss\xEDvel tornar as altera\xE7\xF5"
    "es dur\xE1veis (a "
    "sincroniza\xE7\xE3o falhou).";
inline constexpr const char* kSymbolicLink =
    "N\xE3o foi poss\xEDvel abrir o arquivo: \xE9 um link simb\xF3lico.";
inline constexpr const char* kCannotRead = "N\xE3o foi poss\xEDvel ler o arquivo.";
inline constexpr const char* kCannotWrite = "N\xE3o foi poss\xEDvel gravar o arquivo.";
inline constexpr const char* kWroteNothing = "o sistema n\xE3o gravou nada";
inline constexpr const char* kCannotRemove = "N\xE3o foi poss\xEDvel remover o arquivo.";
inline constexpr const char* kCannotExamine = "N\xE3o foi poss\xEDvel examinar o arquivo.";
inline constexpr const char* kCannotReadSize = "N\xE3o foi poss\xEDvel ler o tamanho do arquivo.";
inline constexpr const char* kCannotShorten = "N\xE3o foi poss\xEDvel encurtar o arquivo.";
inline constexpr const char* kCannotLockTable = "N\xE3o foi poss\xEDvel bloquear a tabela.";
inline constexpr const char* kCannotUnlockTable = "N\xE3o foi poss\xEDvel desbloquear a tabela.";
inline constexpr const char* kCannotReadDirectory = "N\xE3o foi poss\xEDvel ler o diret\xF3rio.";
inline constexpr const char* kCannotOpen = "N\xE3o foi poss\xEDvel abrir o arquivo.";
inline constexpr const char* kCannotCreate = "N\xE3o foi poss\xEDvel criar o arquivo.";
inline constexpr const char* kCannotSetPermissions =
    "N\xE3o foi poss\xEDvel definir as permiss\xF5"
    "es do arquivo.";
inline constexpr const char* kUnknownTime = "desconhecida";
// Journal::refuse ends its message with this. It can say that nothing was applied because the
// checks that refuse a journal run before undo() writes to the table; a check moved after the
// first write would make it untrue.
inline constexpr const char* kMoveTheJournalAside =
    "Ele n\xE3o foi aplicado e ficou como est\xE1. Tire-o do diret\xF3rio da tabela "
    "(guarde-o at\xE9 saber que a tabela est\xE1 inteira) e tente de novo.";
// Raised by Journal's lock guard once its wait runs out, which is ten seconds or longer whatever
// wait the caller asked for.
inline constexpr const char* kAnotherWriterDoesNotFinish =
    "Outro processo do Tavelin est\xE1 gravando esta tabela e n\xE3o termina a sua "
    "altera\xE7\xE3o.";
inline constexpr const char* kCloseOtherTavelins =
    "Feche os outros programas Tavelin que usam a tabela e tente de novo.";
// Heads the refusals made because of what the file is: a link, not a plain file, more than one
// name, too large, or foreign content.
inline constexpr const char* kNotOurJournal =
    "O arquivo com o nome do di\xE1rio da tabela n\xE3o \xE9 um di\xE1rio deste "
    "programa.";
inline constexpr const char* kIsSymbolicLink = "\xE9 um link simb\xF3lico";
inline constexpr const char* kNotPlainFile = "n\xE3o \xE9 um arquivo comum";
// Judged from the file's size before it is read, so the read buffer does not grow past
// kMaxJournalBytes.
inline constexpr const char* kLargerThanJournal =
    "\xE9 maior que qualquer di\xE1rio que este programa grava";
inline constexpr const char* kNotJournalContent =
    "o conte\xFA"
    "do n\xE3o \xE9 o de um di\xE1rio";
inline constexpr const char* kNewerJournal =
    "O di\xE1rio da tabela foi gravado por uma vers\xE3o mais nova do Tavelin.";
inline constexpr const char* kOnlyThatVersion = "s\xF3 aquela vers\xE3o pode desfazer o seu passo";
// For a journal that is whole but no longer fits the table; kTableReplaced, kRowsMoved or
// recordNoLongerHoldsTheRow gives the reason.
inline constexpr const char* kStaleJournal =
    "O di\xE1rio da tabela foi deixado por uma passagem sobre uma vers\xE3o "
    "anterior da tabela.";
// For a journal whose checksums held but whose fields or ranges fail the check against the table's
// layout.
inline constexpr const char* kDamagedJournal =
    "O di\xE1rio da tabela est\xE1 danificado: ele gravaria onde uma passagem nunca "
    "grava.";
// Given only when the journal and the table both keep an index and the two differ.
inline constexpr const char* kTableReplaced =
    "o arquivo da tabela foi substitu\xED"
    "do desde ent\xE3o";
inline constexpr const char* kRowsMoved =
    "registros foram inclu\xED"
    "dos, exclu\xED"
    "dos ou movidos desde ent\xE3o, ou "
    "a tabela foi reconstru\xED"
    "da";
inline constexpr const char* kPutBack =
    "Os registros da altera\xE7\xE3o inacabada voltaram a ser como eram.";
inline constexpr const char* kStoppedMidChange =
    "Um processo do Tavelin parou no meio de uma altera\xE7\xE3o desta tabela; "
    "alguns registros podem estar gravados pela metade.";

inline constexpr const char* kNotAPlainFile =
    "N\xE3o \xE9 poss\xEDvel abrir o arquivo: ele n\xE3o \xE9 um arquivo comum.";
inline constexpr const char* kNotAPlainFileWhatToDo =
    "Ele \xE9 um FIFO, um dispositivo ou uma pasta, e nada dele foi lido. Ponha no lugar "
    "dele o arquivo da tabela (de uma c\xF3pia de seguran\xE7"
    "a) e tente de novo.";
// Journal::commit checks the size before it takes the lock or opens the journal, which is why the
// text can say nothing was written.
inline constexpr const char* kStepTooLarge =
    "Um passo da altera\xE7\xE3o \xE9 maior que qualquer di\xE1rio que este programa "
    "grava; nada dele foi gravado.";
inline constexpr const char* kStepTooLargeWhatToDo =
    "Informe o suporte do programa: o tamanho do passo configurado \xE9 grande demais.";

// The lines naming a file, a directory and a table's journal.
std::string fileLine(const std::string& file);
std::string directoryLine(const std::string& directory);
std::string journalLine(const std::string& journal);
// After a failed permission change, when the empty file made could not be taken away again.
std::string removeTheEmptyFile(const std::string& why);
std::string hardLinks(unsigned long long links);
std::string rangeOutsideTheFields(unsigned long long offset);
std::string rangesOverlap(unsigned long long offset);
// A field a journal names that the table's opener does not let a change touch now.
std::string fieldNotChangeable(unsigned number, const std::string& name);
std::string recordNoLongerHoldsTheRow(unsigned long long offset);
// Where an unfinished change is kept when it could not be undone.
std::string keptUntilNextWritingOpen(const std::string& journal);
std::string notUndoneKeptIn(const std::string& journal);

}  // namespace files::texts
