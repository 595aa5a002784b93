/*
 * Builds the statistics window: a list, a caption and a "Connect to server" button inside one
 * group box, at a fixed size given in twips. A click fetches the contribution figures from the
 * service while a temporary last row shows the progress. That row is then removed, and the
 * formatted lines are added below the rows shown before.
 */
#include "exchange/ui/FrmStats.h"

#include "exchange/ContributionStats.h"
#include "exchange/ui/ExchangeWindow.h"
#include "exchange/ui/FrmStatsControls.h"
#include "platform/ui/TwipsLayout.h"
#include "webservice/SOAPSender.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace exchange {

using webservice::SOAPSender;

FrmStats::FrmStats(platform::AppContext& context)
    : windows::ContributionStatsWindow(context)
    , m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("FrmStats"));
    setWindowTitle(QStringLiteral("Statistics"));
    auto* layout = new QVBoxLayout(this);
    m_ui->Frame4 = new QGroupBox(QStringLiteral("Stroke animation statistics"), this);
    m_ui->Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* frame = new QVBoxLayout(m_ui->Frame4);
    m_ui->list2 = new QListWidget(m_ui->Frame4);
    m_ui->list2->setObjectName(QStringLiteral("list2"));
    m_ui->Label3 =
        wrappedLabel(QStringLiteral("Label3"),
                     QStringLiteral("This button connects to the Quorvath web service to fetch the statistics of "
                                    "the stroke animation project. Make sure your internet connection is up "
                                    "first."),
                     m_ui->Frame4);
    m_ui->Command4 = namedButton(QStringLiteral("Command4"), QStringLiteral("Connect to server"), m_ui->Frame4);
    frame->addWidget(m_ui->list2, 1);
    frame->addWidget(m_ui->Label3);
    frame->addWidget(m_ui->Command4);
    layout->addWidget(m_ui->Frame4);
    addFileExitMenu(this);
    setFixedSize(platform::twipsToPixels(this, 7200), platform::twipsToPixels(this, 6600));
    connect(m_ui->Command4, &QPushButton::clicked, this, &FrmStats::Command4_Click);
}

FrmStats::~FrmStats() = default;

void FrmStats::onLoad()
{
    m_sender = std::make_unique<SOAPSender>();
    centreOnScreen(this);
}

void FrmStats::Command4_Click()
{
    // Every click gets a new sender; the one created in onLoad is replaced here.
    m_sender = std::make_unique<SOAPSender>();
    // While the ranking arrives, a last line says how far it has got; the
    // lines shown before stay.
    auto* progress = new QListWidgetItem(QStringLiteral("Fetching: 0 contributors"));
    m_ui->list2->addItem(progress);
    m_ui->list2->scrollToBottom();
    const ContributionFigures figures =
        ContributionStats::fetch(*m_sender, serviceHostOf(this), [progress](qint64 bytes, qint64 contributors) {
            progress->setText(QStringLiteral("Fetching: %1 contributors (%2 MB)")
                                  .arg(contributors)
                                  .arg(double(bytes) / 1e6, 0, 'f', 2));
        });
    // Deleting a QListWidgetItem also takes it out of its list, so the progress row disappears
    // whether or not the fetch succeeded.
    delete progress;
    // A failed fetch ends quietly: the lines already shown stay.
    if (!figures.ok)
        return;
    // The figures use the decimal point of the current locale; if that string is empty, '.' is
    // used.
    const QString point = QLocale().decimalPoint();
    m_ui->list2->addItems(ContributionStats::lines(figures, point.isEmpty() ? QLatin1Char('.') : point.at(0)));
}

} // namespace exchange
