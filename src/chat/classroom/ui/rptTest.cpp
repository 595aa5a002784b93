/*
 * Builds the test results window: a row of Print, Save as PDF and Close buttons above a scroll
 * area that holds the report's page images. showReport keeps the TestReport in this window and
 * hands the page widget its address. Print and PDF export go through platform::Dialogs, and both
 * do nothing until a report has been shown and dialogs were given.
 */
#include "chat/classroom/ui/rptTest.h"

#include "chat/classroom/ui/ReportPages.h"
#include "chat/classroom/ui/rptTestControls.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace chat::classroom {

namespace {

// Each button gets an object name so it can be looked up by name, and a parent so Qt deletes it
// with the window.
QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

rptTest::rptTest(platform::Dialogs* dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_ui(std::make_unique<Controls>())
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("rptTest"));
    setWindowTitle(QStringLiteral("Test results"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    m_ui->cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("Print..."), this);
    m_ui->cmdPdf = button(QStringLiteral("cmdPdf"), QStringLiteral("Save as PDF..."), this);
    m_ui->cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("Close"), this);
    buttons->addWidget(m_ui->cmdPrint);
    buttons->addWidget(m_ui->cmdPdf);
    buttons->addStretch(1);
    buttons->addWidget(m_ui->cmdClose);
    layout->addLayout(buttons);
    m_ui->Pages = new QScrollArea(this);
    m_ui->Pages->setObjectName(QStringLiteral("Pages"));
    m_ui->Pages->setBackgroundRole(QPalette::Dark);
    m_ui->Pages->setAlignment(Qt::AlignHCenter);
    m_ui->PageImages = new ReportPages;
    m_ui->PageImages->setObjectName(QStringLiteral("PageImages"));
    m_ui->Pages->setWidget(m_ui->PageImages);
    layout->addWidget(m_ui->Pages, 1);
    // One page's width plus 60 pixels, so a full page fits beside the scroll area's frame.
    resize(ReportPages::kPageWidthPixels + 60, 760);
    connect(m_ui->cmdPrint, &QPushButton::clicked, this, &rptTest::Print_Click);
    connect(m_ui->cmdPdf, &QPushButton::clicked, this, &rptTest::SavePdf_Click);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

rptTest::~rptTest() = default;

void rptTest::showReport(TestReport report)
{
    // The page widget keeps only this address, so the report must stay in m_report for as long as
    // it is shown.
    m_report = std::make_unique<TestReport>(std::move(report));
    m_ui->PageImages->setReport(m_report.get());
}

void rptTest::tell(const QString& text)
{
    // With no dialogs the message is dropped without a word.
    if (m_dialogs)
        m_dialogs->message(this, windowTitle(), text);
}

void rptTest::Print_Click()
{
    if (!m_report || !m_dialogs)
        return;
    const TestReport& report = *m_report;
    // The dialog supplies the paged device; the callback renders the held report into it and
    // returns render's result.
    m_dialogs->print(this, windowTitle(), [&report](QPagedPaintDevice& device) { return report.render(device); });
}

void rptTest::SavePdf_Click()
{
    if (!m_report || !m_dialogs)
        return;
    const std::optional<QString> path =
        m_dialogs->saveFileName(this, QStringLiteral("Save the report as PDF"), QStringLiteral("report.pdf"),
                                QStringLiteral("PDF files (*.pdf)"));
    if (!path)
        return;
    QString file = *path;
    // The test ignores case, so "Results.PDF" is kept as it is and "results" becomes
    // "results.pdf".
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    QString error;
    // writePdf fills error when it fails, and the user sees it.
    if (!m_report->writePdf(file, &error))
        tell(error);
}

} // namespace chat::classroom
