#include "data/databaselocation.h"

#include <QTest>

using velmora::DatabaseLocation;

class TestDatabaseLocation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `read` is what parseDatabaseLocation() made of the text: "path" for a file,
    // "user@host:port/name sslmode" for a server, or "refused: " and a word of the reason.
    void readsWhereTheDatabaseIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        const auto row = [](const char* name, const char* text, const char* read) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(read);
        };
        row("file", "/srv/firm/taxi.mdb", "path /srv/firm/taxi.mdb");
        row("relative file", "taxi.mdb", "path taxi.mdb");
        row("other scheme is a file", "sqlite://x/y", "path sqlite://x/y");
        row("server", "postgresql://desk@db.example:5433/firm", "desk@db.example:5433/firm ");
        row("default port", "postgresql://desk@10.0.0.5/firm", "desk@10.0.0.5:5432/firm ");
        row("scheme in capitals", "PostgreSQL://desk@host/firm", "desk@host:5432/firm ");
        row("ipv6", "postgresql://desk@[::1]:6543/firm", "desk@::1:6543/firm ");
        row("encoded", "postgresql://desk%40north@host/firm%20one",
            "desk@north@host:5432/firm one ");
        row("sslmode", "postgresql://desk@host/firm?sslmode=verify-full",
            "desk@host:5432/firm verify-full");
        row("password", "postgresql://desk:secret@host/firm", "refused: password");
        row("empty password", "postgresql://desk:@host/firm", "refused: password");
        row("no user", "postgresql://host/firm", "refused: no user");
        row("empty user", "postgresql://@host/firm", "refused: no user");
        row("no host", "postgresql://desk@/firm", "refused: no server");
        row("port zero", "postgresql://desk@host:0/firm", "refused: port");
        row("port too big", "postgresql://desk@host:65536/firm", "refused: port");
        row("port not a number", "postgresql://desk@host:pg/firm", "refused: port");
        row("no database", "postgresql://desk@host", "refused: no database");
        row("empty database", "postgresql://desk@host/", "refused: no database");
        row("nested path", "postgresql://desk@host/firm/x", "refused: no database");
        row("unknown sslmode", "postgresql://desk@host/firm?sslmode=on", "refused: sslmode");
        row("sslmode in capitals", "postgresql://desk@host/firm?sslmode=REQUIRE",
            "refused: sslmode");
        row("sslmode twice", "postgresql://desk@host/firm?sslmode=require&sslmode=disable",
            "refused: sslmode");
        row("password setting", "postgresql://desk@host/firm?password=secret", "refused: password");
        row("root certificate",
            "postgresql://desk@host/firm?sslmode=verify-full&sslrootcert=/etc/ca%20one.crt",
            "desk@host:5432/firm verify-full /etc/ca one.crt");
        row("root certificate twice", "postgresql://desk@host/firm?sslrootcert=a&sslrootcert=b",
            "refused: sslrootcert");
        row("root certificate empty",
            "postgresql://desk@host/firm?sslrootcert=", "refused: sslrootcert");
        row("root certificate with ;", "postgresql://desk@host/firm?sslrootcert=a%3Bb",
            "refused: sslrootcert");
    }
    void readsWhereTheDatabaseIs()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QString error;
        const std::optional<DatabaseLocation> location =
            velmora::parseDatabaseLocation(text, &error);
        if (read.startsWith(QLatin1String("refused: "))) {
            QVERIFY(!location);
            QVERIFY2(error.contains(read.mid(9)), qPrintable(error));
            QVERIFY2(!error.contains(QLatin1String("secret")), qPrintable(error));
            return;
        }
        QVERIFY2(location, qPrintable(error));
        QCOMPARE(location->isServer(), !read.startsWith(QLatin1String("path ")));
        const QString got =
            location->isServer()
                ? QStringLiteral("%1@%2:%3/%4 %5")
                          .arg(location->user, location->host)
                          .arg(location->port)
                          .arg(location->name, location->sslMode) +
                      (location->sslRootCert.isEmpty() ? QString()
                                                       : QLatin1Char(' ') + location->sslRootCert)
                : QStringLiteral("path ") + location->path;
        QCOMPARE(got, read);
    }

    void setsTheServerConnection()
    {
        QString error;
        const std::optional<DatabaseLocation> location = velmora::parseDatabaseLocation(
            QStringLiteral(
                "postgresql://desk@db.example:5433/firm?sslmode=require&sslrootcert=/srv/"
                "o'neil/ca.crt"),
            &error);
        QVERIFY(location);
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("location"));
            velmora::configureServerConnection(db, *location);
            QCOMPARE(
                QStringList({db.userName(), db.hostName(), QString::number(db.port()),
                             db.databaseName(), db.connectOptions(), db.password()}),
                QStringList({QStringLiteral("desk"), QStringLiteral("db.example"),
                             QStringLiteral("5433"), QStringLiteral("firm"),
                             QStringLiteral("sslmode=require;sslrootcert='/srv/o\\'neil/ca.crt';"
                                            "options='-c enable_parallel_append=off -c jit=off "
                                            "-c client_min_messages=warning';"
                                            "tcp_user_timeout=10000;keepalives_idle=5;"
                                            "keepalives_interval=2;keepalives_count=3"),
                             QString()}));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("location"));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLocation)
#include "test_databaselocation.moc"
