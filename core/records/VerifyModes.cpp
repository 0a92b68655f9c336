/*
 * Maps an AttFlag value to a display name. The four single modes come from the language resource,
 * with Chinese fallback texts. Five two-mode values join two of those names with "+".
 */
#include "records/VerifyModes.h"

#include "app/ActiveLanguage.h"

namespace tavrel::records {

namespace {

QString Fingerprint1() {
    return app::LangText(QStringLiteral("Resource"), QStringLiteral("AttFlag1"),
                         QStringLiteral("指纹1"));
}
QString Fingerprint2() {
    return app::LangText(QStringLiteral("Resource"), QStringLiteral("AttFlag2"),
                         QStringLiteral("指纹2"));
}
QString Password() {
    return app::LangText(QStringLiteral("Resource"), QStringLiteral("AttFlag3"),
                         QStringLiteral("密码"));
}
QString Card() {
    return app::LangText(QStringLiteral("Resource"), QStringLiteral("AttFlag4"),
                         QStringLiteral("卡"));
}
QString Both(const QString& first, const QString& second) {
    return first + QLatin1Char('+') + second;
}

} // namespace

QString VerifyModeName(int attFlag) {
    switch (attFlag) {
    case 1:
        return Fingerprint1();
    case 2:
        return Fingerprint2();
    case 4:
        return Password();
    case 8:
        return Card();
    // 5 is bits 2 and 0 (4+1): password, then fingerprint 1. In 9, 10 and 12 the card comes first.
    case 5:
        return Both(Password(), Fingerprint1());
    case 6:
        return Both(Password(), Fingerprint2());
    case 9:
        return Both(Card(), Fingerprint1());
    case 10:
        return Both(Card(), Fingerprint2());
    case 12:
        return Both(Card(), Password());
    // Other values, such as 0, 3 and 15, have no name.
    default:
        return {};
    }
}

} // namespace tavrel::records
