/*
 * Converts between status name lists and the terminal's status block: byte 0 holds the count, then
 * fixed-size name fields start at byte 1. A list ends at the first entry that does not name its
 * status, meaning an empty text or the status's own number. EncodeStatusList, CheckStatusNames and
 * MergeStatusTexts all use this NamesStatus rule, so what is checked is exactly what is sent.
 */
#include "StatusList.h"

#include "app/ActiveLanguage.h"
#include "protocol/TextField.h"

namespace tavrel::settings {

QByteArray EncodeStatusList(const QStringList& texts) {
    QByteArray block(kStatusListSize, '\0');
    // The count in byte 0 is the last status sent plus one, and a gap ends the list. For example,
    // "In", "Out", "2", "Lunch" sends a count of 2, and "Lunch" is not sent.
    for (int s = 0; s < kStatusCount && s < texts.size(); ++s) {
        const QString& text = texts.at(s);
        if (!NamesStatus(text, s))
            break;
        const QByteArray name = protocol::LeadingWholeCharacters(text, kStatusNameSize);
        block.replace(1 + s * kStatusNameSize, name.size(), name);
        block[0] = static_cast<char>(s + 1);
    }
    return block;
}

std::optional<StatusNameRefusal> CheckStatusNames(const QStringList& texts) {
    // Only the prefix that EncodeStatusList would send is checked, so a name after the gap is
    // never refused.
    for (int s = 0; s < kStatusCount && s < texts.size() && NamesStatus(texts.at(s), s); ++s) {
        const protocol::TextFieldFit fit = protocol::FitTextField(texts.at(s));
        if (!fit.fits(kStatusNameSize))
            return StatusNameRefusal{s, texts.at(s), fit};
    }
    return std::nullopt;
}

QString StatusNameRefusalText(const StatusNameRefusal& refusal) {
    return app::LangText(
               QStringLiteral("Message"), QStringLiteral("StatusNameRefused"),
               QStringLiteral("状态%d的名称“%s”终端无法完整保存(最多10字节，只能用GBK字符)，"
                              "状态列表未发送"))
        .replace(QStringLiteral("%d"), QString::number(refusal.status))
        .replace(QStringLiteral("%s"), refusal.text);
}

std::optional<QStringList> DecodeStatusList(QByteArrayView data) {
    if (data.size() < kStatusListSize)
        return std::nullopt;
    const int count = static_cast<std::uint8_t>(data[0]);
    // A count above kStatusCount is refused, and a count of 0 gives an empty list.
    if (count > kStatusCount)
        return std::nullopt;
    QStringList names;
    for (int s = 0; s < count; ++s)
        names << protocol::DecodeTextField(data.sliced(1 + s * kStatusNameSize, kStatusNameSize));
    return names;
}

QStringList StatusTextsFromList(const QStringList& names) {
    // Three names give those three texts followed by "3" through "15".
    QStringList texts = names.first(std::min<qsizetype>(names.size(), kStatusCount));
    for (qsizetype s = texts.size(); s < kStatusCount; ++s)
        texts << QString::number(s);
    return texts;
}

bool NamesStatus(const QString& text, int status) {
    // "3" at status 3 leaves it unnamed, but "3" at status 4 names it.
    return !text.isEmpty() && text != QString::number(status);
}

QStringList MergeStatusTexts(const QStringList& texts, const QStringList& held) {
    // The terminal's list is padded first; each entry of `texts` that names its status then
    // replaces the held entry.
    QStringList merged = StatusTextsFromList(held);
    for (int s = 0; s < kStatusCount && s < texts.size(); ++s) {
        if (NamesStatus(texts.at(s), s))
            merged[s] = texts.at(s);
    }
    return merged;
}

} // namespace tavrel::settings
