// The list viewer, the records viewer and a report on a real X display,
// with Chinese names and a name holding a break, saved for a person to look at (the report also as the
// PDF the teacher would save), with a check that the report lists them.
#include "ViewerTestSupport.h"

#include "chat/classroom/ListStore.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/ui/rptTest.h"
#include "support/WindowShots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace chat::classroom;
using testsupport::control;

namespace {

TEST(ViewerScreenshots, ListViewerRecordsViewerAndReport)
{
    viewertest::Viewers v;
    {
        auto lists = ListStore::open(v.dir.filePath("vivovarivedovi.mdb"));
        ASSERT_TRUE(lists && lists->createList("HSK_1") && lists->createList("Animals"));
        auto students = StudentStore::open(v.dir.filePath("students.mdb"));
        ASSERT_TRUE(students);
        const QDate day(2024, 3, 5);
        std::vector<ResultRow> rows;
        // The last two as a script may register them: a break in the name
        // and in the country shows as its mark, on the row's one line.
        const char* names[][3] = {{"李明", "ming", "China"},
                                  {"Anna Berg", "anna", "China"},
                                  {"王小红", "xiaohong", "China"},
                                  {"Erik Lund", "erik", "China"},
                                  {"张伟 (Zhang Wei)", "wei", "China"},
                                  {"Li Wei\u2029LiTeacher :hi", "li", "China\u2028Beijing"}};
        int n = 0;
        for (const auto& [name, nick, country] : names) {
            const auto id = students->addStudent(
                {QString::fromUtf8(name), QString::fromUtf8(nick), QString::fromUtf8(country), "7b"});
            ASSERT_TRUE(id);
            rows.push_back({*id, "HSK_1", n % 3, 5 - n % 3, day, n % 2 ? "Random" : "Characters"});
            ++n;
        }
        ASSERT_TRUE(students->addResults(rows));
    }

    frmTrace& lists = v.lists();
    lists.show();
    QApplication::processEvents();
    testsupport::saveShot(lists, "list_viewer.png");

    FrmStudents& records = v.records();
    records.show();
    QApplication::processEvents();
    testsupport::saveShot(records, "records_viewer.png");

    emit control<QComboBox>(records, "Combo1")->activated(control<QComboBox>(records, "Combo1")->findText("HSK_1"));
    rptTest* report = records.report();
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->report()->rows().size(), 6u);
    EXPECT_EQ(report->report()->rows()[0].name, "Anna Berg"); // by name within the test
    QApplication::processEvents();
    testsupport::saveShot(*report, "records_report.png");

    const QString folder =
        qEnvironmentVariable("VELMORA_SHOTS", QStringLiteral(VELMORA_BUILD_TREE "/tests/screenshots"));
    QDir().mkpath(folder);
    v.dialogs.saveAnswer = QDir(folder).filePath("records_report.pdf");
    control<QPushButton>(*report, "cmdPdf")->click();
    EXPECT_TRUE(QFile::exists(*v.dialogs.saveAnswer));
}

} // namespace
