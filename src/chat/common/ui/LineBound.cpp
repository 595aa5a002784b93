#include "chat/common/ui/LineBound.h"

#include "chat/common/ui/ChatTab.h"
#include "chat/common/ui/RefusalNotice.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/Limits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

namespace chat::common {

namespace {

// Acceptable while the line fits, otherwise invalid: the line edit then
// undoes the edit and reports inputRejected.
class LineValidator : public QValidator {
public:
    LineValidator(std::function<bool(const QString&)> fits, QObject* parent)
        : QValidator(parent)
        , m_fits(std::move(fits))
    {
    }
    State validate(QString& input, int& /*pos*/) const override { return m_fits(input) ? Acceptable : Invalid; }

private:
    std::function<bool(const QString&)> m_fits;
};

} // namespace

QString lineFullText()
{
    return QStringLiteral("The line is full: one chat line can hold nothing more, so this was not added. Send the "
                          "line, then go on in a new one.");
}

void boundLine(QLineEdit* box, std::function<bool(const QString& text)> fits, std::function<void()> refused)
{
    // A character takes at least one byte on the wire.
    box->setMaxLength(int(protocol::kMaxLineBytes));
    box->setValidator(new LineValidator(std::move(fits), box));
    QObject::connect(box, &QLineEdit::inputRejected, box, std::move(refused));
}

std::function<void()> boundChatLines(platform::Window& window, QComboBox* plainLine,
                                     std::initializer_list<ChatTab*> tabs)
{
    auto* notice = new RefusalNotice(window);
    const auto tell = [notice] { notice->tell(lineFullText()); };
    boundLine(
        plainLine->lineEdit(), [](const QString& text) { return protocol::chatTextFits(text); }, tell);
    for (ChatTab* tab : tabs)
        QObject::connect(tab, &ChatTab::lineFull, notice, tell);
    return tell;
}

} // namespace chat::common
