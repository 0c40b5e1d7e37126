/*
 * Builds the service's settings from defaults, then an optional configuration file, then the
 * command line, each later source overriding the earlier. Parse fills the machine-dependent
 * defaults and reads the file named by --config through LoadConfig. It then walks the arguments;
 * both paths send value options through Apply, which checks ranges and resolves file paths.
 * Complete runs last to place the data folder and the certificate and key inside it. The Default
 * functions also supply the numbers shown in UsageText.
 */
#include "TServiceOptions.h"

#include "TavixDeployment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <unistd.h>

// Falls back to the home folder when Qt reports no writable generic data location, so the result
// still has a base folder.
QString TServiceOptions::DefaultDataFolder() {
    QString Base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (Base.isEmpty())
        Base = QDir::homePath();
    return QDir(Base).filePath(QStringLiteral("Tavix/tavix-service"));
}

int TServiceOptions::DefaultPort() {
    // QUrl::port returns -1 when the deployment's service address names no port, and then the
    // fixed port is used; a port written in the address wins.
    const int Port = QUrl(QString::fromUtf8(TavixDeployment::service_address)).port();
    return Port > 0 ? Port : 47443;
}

namespace {

// The translation context of this file's texts.
struct TServiceOptionsText {
    Q_DECLARE_TR_FUNCTIONS(TServiceOptions)
};

constexpr qint64 MiB = 1024 * 1024;

// The long options that take a value, without their dashes: also the configuration file's keys.
const QStringList &ValueKeys() {
    // Parse and LoadConfig both check names against this list, so flags such as seed-demo and
    // publish-certificate, and the import action, cannot be set from the configuration file.
    static const QStringList Keys{
        QStringLiteral("data"),    QStringLiteral("database"),           QStringLiteral("port"),
        QStringLiteral("listen"),  QStringLiteral("min-client-version"), QStringLiteral("cert"),
        QStringLiteral("key"),     QStringLiteral("max-body-mib"),       QStringLiteral("body-budget-mib"),
        QStringLiteral("threads"), QStringLiteral("header-seconds")};
    return Keys;
}

// Sets the option AName (one of ValueKeys) from AValue; false with the problem, which names the option as
// AShown. AFolder resolves relative paths (the configuration file's folder; empty: as given).
bool Apply(TServiceOptions &AOut, const QString &AName, const QString &AShown, const QString &AValue,
           const QString &AFolder, QString &AProblem) {
    // Parses the trimmed value as a 64-bit integer and keeps it only within [AMin, AMax]. Text
    // that is not a number and a number out of range get the same message: "--threads 0" gives
    // "--threads needs a number from 1 to 256, not "0"."
    auto Number = [&](qint64 &AResult, qint64 AMin, qint64 AMax) {
        bool Ok = false;
        const qint64 V = AValue.trimmed().toLongLong(&Ok);
        if (!Ok || V < AMin || V > AMax) {
            AProblem = TServiceOptionsText::tr("%1 needs a number from %2 to %3, not \"%4\".")
                           .arg(AShown)
                           .arg(AMin)
                           .arg(AMax)
                           .arg(AValue);
            return false;
        }
        AResult = V;
        return true;
    };
    // Narrows through Number; every range passed here (0 to 65535, 1 to 256, 1 to 3600) fits an
    // int, so the cast keeps the value.
    auto Int = [&](int &AResult, int AMin, int AMax) {
        qint64 V = 0;
        if (!Number(V, AMin, AMax))
            return false;
        AResult = int(V);
        return true;
    };
    // Only a configuration file passes a folder, so a relative path there is taken from the file's
    // folder. An empty value stays empty so that Complete can fill the default.
    auto Path = [&](QString &AResult) {
        AResult = AFolder.isEmpty() || AValue.isEmpty() ? AValue : QDir(AFolder).absoluteFilePath(AValue);
        return true;
    };
    qint64 Size = 0;
    if (AName == QLatin1String("data"))
        return Path(AOut.DataFolder);
    // The database address, listen address and minimum client version are kept verbatim; nothing
    // here checks their form.
    if (AName == QLatin1String("database")) {
        AOut.Database = AValue;
        return true;
    }
    if (AName == QLatin1String("port"))
        return Int(AOut.Port, 0, 65535);
    if (AName == QLatin1String("listen")) {
        AOut.Listen = AValue;
        return true;
    }
    if (AName == QLatin1String("min-client-version")) {
        AOut.MinClientVersion = AValue;
        return true;
    }
    if (AName == QLatin1String("cert"))
        return Path(AOut.CertPath);
    if (AName == QLatin1String("key"))
        return Path(AOut.KeyPath);
    // The size is given in MiB and stored in bytes: max-body-mib = 64 gives 64 * 1048576 =
    // 67108864 bytes. The upper bounds keep the product well inside qint64.
    if (AName == QLatin1String("max-body-mib")) {
        if (!Number(Size, 1, 4096))
            return false;
        AOut.MaxBodyBytes = Size * MiB;
        return true;
    }
    if (AName == QLatin1String("body-budget-mib")) {
        if (!Number(Size, 1, 1024 * 1024))
            return false;
        AOut.BodyBudgetBytes = Size * MiB;
        return true;
    }
    if (AName == QLatin1String("threads"))
        return Int(AOut.Threads, 1, 256);
    if (AName == QLatin1String("header-seconds"))
        return Int(AOut.HeaderSeconds, 1, 3600);
    // Reached only for a name in ValueKeys that has no branch above, since both callers check the
    // list before calling.
    AProblem = TServiceOptionsText::tr("%1 is not an option with a value.").arg(AShown);
    return false;
}

// "key = value" lines; blank lines and lines that start with '#' are skipped.
bool LoadConfig(const QString &APath, TServiceOptions &AOut, QString &AError) {
    QFile File(APath);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text)) {
        AError = TServiceOptionsText::tr("Cannot read the configuration file %1: %2.")
                     .arg(APath, File.errorString());
        return false;
    }
    // Relative paths in the file are resolved against the file's own folder, not the working
    // directory.
    const QString Folder = QFileInfo(APath).absolutePath();
    int LineNumber = 0;
    while (!File.atEnd()) {
        // The counter also advances for skipped blank and comment lines, so a message points at
        // the line as it stands in the file.
        ++LineNumber;
        const QString Line = QString::fromUtf8(File.readLine()).trimmed();
        if (Line.isEmpty() || Line.startsWith(QLatin1Char('#')))
            continue;
        auto Fail = [&](const QString &AProblem) {
            // Messages take the form path:line: problem.
            AError = QStringLiteral("%1:%2: %3").arg(APath).arg(LineNumber).arg(AProblem);
            return false;
        };
        // Splits at the first '=', so the value may itself contain '=': "database = host=db
        // dbname=x" gives the key database and the value "host=db dbname=x".
        const qsizetype Eq = Line.indexOf(QLatin1Char('='));
        if (Eq < 0)
            return Fail(TServiceOptionsText::tr("expected \"key = value\", not \"%1\".").arg(Line));
        const QString Key = Line.left(Eq).trimmed();
        const QString Value = Line.mid(Eq + 1).trimmed();
        // The first bad line ends the read. Options set by earlier lines stay in AOut, but Parse
        // then returns false.
        if (!ValueKeys().contains(Key))
            return Fail(TServiceOptionsText::tr("unknown key \"%1\".").arg(Key));
        QString Problem;
        if (!Apply(AOut, Key, Key, Value, Folder, Problem))
            return Fail(Problem);
    }
    return true;
}

} // namespace

// qBound keeps twice the reported cores between 8 and 256: 2 cores give 8, 6 give 12, and 200 give
// 256.
int TServiceOptions::DefaultThreads() { return qBound(8, 2 * QThread::idealThreadCount(), 256); }

qint64 TServiceOptions::DefaultBodyBudgetBytes() {
    // sysconf returns -1 when it cannot tell; Quarter then stays 0 and the 256 MiB floor applies.
    // With 16 GiB of memory the budget is 4 GiB.
    const long Pages = sysconf(_SC_PHYS_PAGES);
    const long PageSize = sysconf(_SC_PAGE_SIZE);
    const qint64 Quarter = Pages > 0 && PageSize > 0 ? qint64(Pages) * PageSize / 4 : 0;
    return qMax<qint64>(256 * MiB, Quarter);
}

QString TServiceOptions::UsageText() {
    // The %1 to %4 placeholders are filled with the same defaults Parse uses, with the body budget
    // shown in whole MiB, so the text reports this machine's values.
    return QCoreApplication::translate(
               "TServiceOptions",
               "Usage: tavix-service [options]\n"
               "  --config <file>              read options from a file of \"key = value\" lines first "
               "(keys:\n"
               "                               the long options below without dashes; '#' starts a comment\n"
               "                               line); the command line overrides it\n"
               "  --data <folder>              data folder (default: %1)\n"
               "  --database <address>         a PostgreSQL address (postgresql://... or host=... "
               "dbname=...)\n"
               "                               shared by several instances (default: SQLite in the data "
               "folder)\n"
               "  --port <n>                   port, 0 picks a free one (default: %2)\n"
               "  --listen <address>           address to listen on (default: 127.0.0.1)\n"
               "  --min-client-version <v>     oldest client version accepted (default: 1.0.0.0)\n"
               "  --cert <file> --key <file>   TLS certificate and key, made on first start when missing\n"
               "                               (default: tls/service.crt and tls/service.key in the data "
               "folder)\n"
               "  --max-body-mib <n>           largest request body in MiB (default: 64)\n"
               "  --body-budget-mib <n>        request bodies held at once in MiB; past it requests are "
               "told\n"
               "                               to retry later (default: a quarter of the memory, here %3)\n"
               "  --threads <n>                threads that run requests, 1 to 256; waiting and slow\n"
               "                               connections use none (default: twice the cores, at least 8, "
               "here %4)\n"
               "  --header-seconds <n>         time for the TLS handshake and a request's headers (default: "
               "20)\n"
               "  --publish-certificate        copy the certificate to where the desktop program looks for "
               "the\n"
               "                               card processor's (the deployment's "
               "payment_trusted_certificate)\n"
               "  --import <folder>            import the events, answers and coupons of a folder of the "
               "older\n"
               "                               one-file-per-record layout into the store, then end\n"
               "  --seed-demo                  create a practice event with students whose window is open "
               "now,\n"
               "                               print its code and one student's identifiers, and keep "
               "serving\n")
        .arg(DefaultDataFolder())
        .arg(DefaultPort())
        .arg(DefaultBodyBudgetBytes() / MiB)
        .arg(DefaultThreads());
}

void TServiceOptions::Complete() {
    // An empty data folder takes the default. The folder is then made absolute against the working
    // directory and cleaned, so default certificate and key paths built from it are absolute too.
    if (DataFolder.isEmpty())
        DataFolder = DefaultDataFolder();
    DataFolder = QDir::cleanPath(QDir(DataFolder).absolutePath());
    // Only missing certificate and key paths are placed under tls/ in the data folder; paths that
    // were given are left as they are.
    if (CertPath.isEmpty())
        CertPath = QDir(DataFolder).filePath(QStringLiteral("tls/service.crt"));
    if (KeyPath.isEmpty())
        KeyPath = QDir(DataFolder).filePath(QStringLiteral("tls/service.key"));
}

bool TServiceOptions::Parse(const QStringList &AArgs, TServiceOptions &AOut, QString &AError) {
    // Starts from a fresh object and sets the machine-dependent defaults before the file is read,
    // so the file and then the command line override them.
    AOut = TServiceOptions();
    AOut.Port = DefaultPort();
    AOut.Threads = DefaultThreads();
    AOut.BodyBudgetBytes = DefaultBodyBudgetBytes();
    const QString ConfigOption = QStringLiteral("--config");
    // The search starts at 1 to skip the program name, and only the first --config found is
    // loaded.
    const qsizetype Config = AArgs.indexOf(ConfigOption, 1);
    if (Config > 0) {
        if (Config + 1 >= AArgs.size()) {
            AError = TServiceOptionsText::tr("Option %1 needs a value.").arg(ConfigOption);
            return false;
        }
        AOut.ConfigPath = AArgs.at(Config + 1);
        if (!LoadConfig(AOut.ConfigPath, AOut, AError))
            return false;
    }
    // The second pass applies the command line over what the file set; each option that takes a
    // value consumes the next argument through ++i.
    for (int i = 1; i < AArgs.size(); ++i) {
        const QString Arg = AArgs.at(i);
        // An argument without two leading dashes gets an empty name, which is not in ValueKeys and
        // so is reported as an unknown option.
        const QString Name = Arg.startsWith(QLatin1String("--")) ? Arg.mid(2) : QString();
        // The file was read before the loop; here only its path is stepped over.
        if (Arg == ConfigOption) {
            ++i;
        } else if (Name == QLatin1String("seed-demo")) {
            AOut.SeedDemo = true;
        } else if (Name == QLatin1String("publish-certificate")) {
            AOut.PublishCertificate = true;
        } else if (Name == QLatin1String("import")) {
            // An action rather than a setting: the command line's only.
            if (i + 1 >= AArgs.size()) {
                AError = TServiceOptionsText::tr("Option %1 needs a value.").arg(Arg);
                return false;
            }
            AOut.ImportFolder = AArgs.at(++i);
        } else if (!ValueKeys().contains(Name)) {
            AError = TServiceOptionsText::tr("Unknown option \"%1\".").arg(Arg);
            return false;
        } else if (i + 1 >= AArgs.size()) {
            AError = TServiceOptionsText::tr("Option %1 needs a value.").arg(Arg);
            return false;
        } else if (!Apply(AOut, Name, Arg, AArgs.at(++i), QString(), AError)) {
            return false;
        }
    }
    // Complete runs only after every source has been applied, so a data folder set by either
    // source decides where the default certificate and key go.
    AOut.Complete();
    return true;
}
