#include "settings/ConnectionSettings.h"

#include "platform/profile/TIniFile.h"
#include "platform/text/Wipe.h"
#include "settings/DescriptografarSenha.h"

namespace settings {

ConnectionSettings::~ConnectionSettings() {
    text::wipe(password);
    text::wipe(interbasePassword);
}

ConnectionSettings readConnectionSettings(const std::string& fileName) {
    const profile::TIniFile ini(fileName);
    ConnectionSettings result;
    result.kind = ini.ReadString(kSection, kKeyTipo, kDefaultTipo);
    result.sendPassword = ini.ReadString(kSection, kKeySenhaBD, kDefaultSenhaBD);
    result.userName = ini.ReadString(kSection, kKeyUsuarioBD, kDefaultUsuarioBD);
    result.location = ini.ReadString(kSection, kKeyCaminho, kDefaultCaminho);
    std::string encoded = ini.ReadString(kSection, kKeySenhaCriptografada, kNoPasswordMarker);
    result.interbasePassword =
        ini.ReadString(kSection, kKeySenhaInterbase, kDefaultInterbasePassword);
    if (encoded != kNoPasswordMarker) {
        try {
            result.password = DescriptografarSenha(encoded);
        } catch (...) {
            text::wipe(encoded);
            throw;
        }
    }
    text::wipe(encoded);
    return result;
}

}  // namespace settings
