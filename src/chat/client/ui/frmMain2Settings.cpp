// The student's settings record: what the window and its settings tab show
// at load, and what the tab reports is stored at once.
#include "chat/client/ui/frmMain2.h"

#include "chat/client/ui/frmMain2Controls.h"
#include "chat/common/ui/ChatSettingsTab.h"
#include "chat/common/ui/SettingsFonts.h"
#include "platform/OleColor.h"
#include "platform/ui/AppContext.h"

#include <QCheckBox>
#include <QLineEdit>

namespace chat::client {

using platform::OleColor;
using F = ClientSettings::Field;
using common::ChatSettingsTab;

namespace {

// Turns a stored colour number into an OleColor. A value that does not convert to a whole number,
// such as a null entry, gives the fallback constant instead.
OleColor stored(const QVariant& value, std::uint32_t fallback)
{
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    return ok ? OleColor::fromStored(v) : OleColor(fallback);
}

F fieldOf(ChatSettingsTab::ColorSample sample)
{
    switch (sample) {
    case ChatSettingsTab::ColorSample::Back: return F::BackColor;
    case ChatSettingsTab::ColorSample::Text: return F::TextColor;
    case ChatSettingsTab::ColorSample::LabelBack: return F::LabelBackColor;
    case ChatSettingsTab::ColorSample::LabelText: return F::LabelTextColor;
    }
    // Reached only by a sample outside the four cases above.
    return F::TextColor;
}

} // namespace

void frmMain2::wireSettings()
{
    connect(m_settings, &ChatSettingsTab::fontChosen, this,
            [this](ChatSettingsTab::FontList list, const common::StoredFont& font) {
                // storeFont writes the chosen font into m_record and returns the fields to write,
                // which save then stores.
                save(common::storeFont<ClientSettings>(m_record, list, font));
            });
    connect(m_settings, &ChatSettingsTab::colorsChanged, this, [this](QList<ChatSettingsTab::ColorSample> samples) {
        // Only a change that includes the text colour passes the tab's stroke colour on to the
        // parser.
        if (samples.contains(ChatSettingsTab::ColorSample::Text))
            m_client->parser().setOtherPenColor(m_settings->strokeColor());
        // The text colour is written again with every colour.
        if (!samples.contains(ChatSettingsTab::ColorSample::Text))
            samples << ChatSettingsTab::ColorSample::Text;
        // Each sample's colour goes into the record and its field onto the save list. For samples
        // {Back} the list ends as {BackColor, TextColor}, and both are saved in one call.
        QList<F> fields;
        for (const ChatSettingsTab::ColorSample sample : samples) {
            m_record[fieldOf(sample)] = m_settings->color(sample).stored();
            fields << fieldOf(sample);
        }
        save(fields);
    });
}

void frmMain2::loadSettings()
{
    QString error;
    // When the load fails, m_record stays as it was and the error shows as the status message.
    if (auto record = ClientSettings::load(context().folder.path(), &error))
        m_record = *record;
    else
        setStatusMessage(error);
    common::showStoredFonts<ClientSettings>(*m_settings, m_record);
    const ClientSettings::Record design = ClientSettings::defaults();
    // An empty entry reads as the design default. The label colours and the student id skip this
    // and use the record as it is.
    auto field = [&](F f) { return m_record[f].isNull() ? design[f] : m_record[f]; };
    m_settings->showLabelColors(stored(m_record[F::LabelBackColor], 0x00C0FFFFu),
                                stored(m_record[F::LabelTextColor], 0x8000000Du));
    m_settings->showColors(stored(field(F::BackColor), 0x80000001u), stored(field(F::TextColor), 0x80000005u));
    // Set after showColors, so the stroke colour is the one just loaded.
    m_client->parser().setOtherPenColor(m_settings->strokeColor());

    m_ui->TxtStudentId->setText(m_record[F::StudentId].toString());
    m_ui->TxtRemoteHost->setText(field(F::RemoteHost).toString());
    m_ui->txtNick->setText(field(F::Nickname).toString());
    // Taken back from the boxes, so the client gets exactly what they show, defaults included.
    m_client->setNickname(m_ui->txtNick->text());
    m_client->setRemoteHost(m_ui->TxtRemoteHost->text());
    m_settings->showCharacterSet(ClientSettings::isTraditional(m_record[F::CharacterSet]));
    m_ui->chkPeerLink->setChecked(ClientSettings::isYes(m_record[F::AllowPeerLink]));
}

void frmMain2::save(const QList<ClientSettings::Field>& fields)
{
    QString error;
    // Only the listed fields are written. On failure the record in memory keeps the new values,
    // and the error shows as the status message.
    if (!ClientSettings::save(context().folder.path(), m_record, fields, &error))
        setStatusMessage(error);
}

} // namespace chat::client
