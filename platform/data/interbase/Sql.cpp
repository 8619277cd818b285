#include "platform/data/interbase/Sql.h"

namespace interbase {

std::string quoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

std::string columnList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty()) {
            list += ", ";
        }
        list += quoteIdentifier(name);
    }
    return list;
}

std::vector<std::string> quotedNames(const std::vector<std::string>& names) {
    std::vector<std::string> quoted;
    for (const std::string& name : names) {
        quoted.push_back(quoteIdentifier(name));
    }
    return quoted;
}

}  // namespace interbase
