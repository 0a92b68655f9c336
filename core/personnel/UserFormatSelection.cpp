#include "UserFormatSelection.h"

#include "terminal/TerminalCapabilities.h"
#include "terminal/TerminalInfo.h"

namespace tavrel::personnel {

std::optional<UserFormat> SelectUserFormat(terminal::TerminalSession& session) {
    if (!terminal::ReadModelCached(session))
        return std::nullopt;
    const QString& model = session.machine().Model;
    // These families speak the new format whatever their firmware, which is not asked then.
    if (terminal::UsesNewUserFormats(model, QString()))
        return UserFormat::UserRecord30;
    const auto firmware = terminal::ReadFirmwareCached(session);
    if (!firmware)
        return std::nullopt;
    return terminal::UsesNewUserFormats(model, *firmware) ? UserFormat::UserRecord30
                                                          : UserFormat::UserRecord27;
}

} // namespace tavrel::personnel
