#include "DatabaseFailureText.h"

#include "app/ActiveLanguage.h"

#include <initializer_list>

namespace tavrel::ui {
namespace {

// A kind of failure: the parts of a driver's text that tell it, and what to say.
struct Failure {
    std::initializer_list<const char*> signs;
    const char* key;
    const char* text;
};

// In order: a login refused also names the server it reached.
const Failure kFailures[] = {
    {{"password authentication failed", "role \"", "no pg_hba.conf entry", "authentication failed"},
     "LoginRefused",
     "用户名或密码不正确"},
    {{"database \""}, "NoSuchDatabase", "服务器上没有这个数据库"},
    {{"could not translate host name", "Name or service not known", "Temporary failure in name"},
     "UnknownServer",
     "找不到服务器：请检查服务器地址"},
    {{"Connection refused", "timeout expired", "No route to host", "Network is unreachable",
      "could not connect", "server closed the connection", "Connection timed out"},
     "ServerSilent",
     "服务器没有应答：请检查服务器地址和端口，以及数据库服务是否在运行"},
    {{"file is not a database", "unable to open database file", "database disk image",
      "not a database"},
     "FileUnusable",
     "数据库文件打不开，或者不是数据库文件"},
};

QString Text(const char* key, const char* text) {
    return app::LangText(QStringLiteral("FrmDBLink"), QString::fromLatin1(key),
                         QString::fromUtf8(text));
}

} // namespace

QString DatabaseFailureText(const QString& driverText) {
    for (const Failure& failure : kFailures) {
        for (const char* sign : failure.signs) {
            if (driverText.contains(QLatin1String(sign), Qt::CaseInsensitive))
                return Text(failure.key, failure.text);
        }
    }
    return Text("OtherFailure", "数据库拒绝了连接");
}

} // namespace tavrel::ui
