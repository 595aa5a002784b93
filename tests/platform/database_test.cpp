#include "platform/Database.h"
#include "platform/OleColor.h"
#include "platform/Twips.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::Database;
using platform::OleColor;

TEST(OleColorTest, StoredNumbersRoundTripBitExact)
{
    for (std::int64_t stored : {0LL, 255LL, 0x00FF8040LL, -2147483647LL, -2147483643LL, 0x7FFFFFFFLL}) {
        EXPECT_EQ(OleColor::fromStored(stored).stored(), stored) << stored;
    }
    EXPECT_EQ(OleColor::fromRgb(0x40, 0x80, 0xFF).value(), 0x00FF8040u);
    const QColor c = OleColor(0x00FF8040u).toQColor();
    EXPECT_EQ(c, QColor(0x40, 0x80, 0xFF));
    EXPECT_TRUE(OleColor(0x80000005u).isSystemColor());
    EXPECT_FALSE(OleColor(0x00FFFFFFu).isSystemColor());
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    EXPECT_EQ(OleColor(0x80000005u).toQColor(palette), QColor(1, 2, 3));
}

TEST(TwipsTest, FifteenPerPixelAt96Dpi)
{
    EXPECT_DOUBLE_EQ(platform::Twips::toPixels(1440), 96.0);
    EXPECT_EQ(platform::Twips::toPixelsRounded(7545), 503);
    EXPECT_DOUBLE_EQ(platform::Twips::fromPixels(100, 144), 1000.0);
}

class DatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(DatabaseTest, MissingFileWithoutSchemaIsAnErrorAndStaysMissing)
{
    QString error;
    EXPECT_EQ(Database::open(path("words.mdb"), nullptr, &error), nullptr);
    EXPECT_TRUE(error.contains("words.mdb")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path("words.mdb")));
}

TEST_F(DatabaseTest, MissingFileIsCreatedFromItsSchemaWithBoundValues)
{
    const platform::Schema schema{{"CREATE TABLE t (name TEXT COLLATE NOCASE, n INTEGER)",
                                   "INSERT INTO t VALUES ('first', 1)"}};
    auto db = Database::open(path("s.mdb"), &schema);
    ASSERT_NE(db, nullptr);
    const QString hostile = "x'); DROP TABLE t; --";
    db->run("INSERT INTO t VALUES (?, ?)", {hostile, 2});
    QSqlQuery q = db->run("SELECT name FROM t WHERE name = ? ", {hostile.toUpper()});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), hostile);
    EXPECT_TRUE(db->hasTable("T"));
}

TEST_F(DatabaseTest, BrokenSchemaLeavesNoFileBehind)
{
    const platform::Schema schema{{"CREATE TABLE t (a)", "NOT SQL AT ALL"}};
    QString error;
    EXPECT_EQ(Database::open(path("bad.mdb"), &schema, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(DatabaseTest, AFileThatIsNoDatabaseIsReported)
{
    QFile file(path("junk.mdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QString error;
    EXPECT_EQ(Database::open(path("junk.mdb"), nullptr, &error), nullptr);
    EXPECT_TRUE(error.contains("not a database")) << error.toStdString();
}

TEST(TableNameTest, OnlyPlainIdentifiers)
{
    for (const char* good : {"List1", "my_list_2", "A"})
        EXPECT_TRUE(Database::isSafeTableName(good)) << good;
    for (const char* bad : {"", "List 1", "x;DROP", "a\"b", "List1--", "läxa"})
        EXPECT_FALSE(Database::isSafeTableName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(Database::isSafeTableName(QString(65, 'a')));
}

namespace {

QStringList events;

class WindowA : public platform::Window {
public:
    using platform::Window::Window;
    void onLoad() override { events << "load A"; }
    void onQueryUnload() override { events << "query A"; }
    void onUnload() override { events << "unload A"; }
};

class WindowB : public platform::Window {
public:
    using platform::Window::Window;
    void onLoad() override { events << "load B"; }
    void onUnload() override { events << "unload B"; }
};

class Greeter : public platform::Window {
public:
    using platform::Window::Window;
    virtual QString greet() = 0;
};

class GreeterImpl : public Greeter {
public:
    using Greeter::Greeter;
    QString greet() override { return "hello"; }
};

} // namespace

TEST(WindowRegistryTest, TouchingLoadsOnceHiddenAndUnloadAllGoesLastToFirst)
{
    events.clear();
    platform::AppContext context{platform::ProgramFolder(QString()), nullptr, nullptr, {}, {}};
    platform::WindowRegistry windows(context);
    context.windows = &windows;
    WindowA& a = windows.get<WindowA>();
    windows.get<WindowB>();
    EXPECT_EQ(&windows.get<WindowA>(), &a);
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(events, QStringList({"load A", "load B"}));

    int ended = 0;
    QObject::connect(&windows, &platform::WindowRegistry::allUnloaded, [&] { ++ended; });
    windows.unloadAll();
    EXPECT_EQ(events, QStringList({"load A", "load B", "unload B", "query A", "unload A"}));
    EXPECT_FALSE(windows.isLoaded<WindowA>());
    EXPECT_EQ(ended, 1);
}

TEST(WindowRegistryTest, AnInterfaceIsMadeByItsRegisteredClass)
{
    platform::AppContext context{platform::ProgramFolder(QString()), nullptr, nullptr, {}, {}};
    platform::WindowRegistry windows(context);
    context.windows = &windows;
    windows.registerWindow<Greeter, GreeterImpl>();
    EXPECT_EQ(windows.get<Greeter>().greet(), "hello");
    windows.get<Greeter>().close(); // closing unloads through the registry
    EXPECT_FALSE(windows.isLoaded<Greeter>());
}
