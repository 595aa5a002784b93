// The teacher's settings record: what the settings tab shows at load and
// what it reports is stored at once.
#include "chat/classroom/ui/frmMain.h"

#include "chat/classroom/ui/frmMainControls.h"
#include "chat/common/ui/ChatSettingsTab.h"
#include "chat/common/ui/SettingsFonts.h"
#include "platform/OleColor.h"
#include "platform/ui/AppContext.h"

#include <QLabel>

namespace chat::classroom {

using platform::OleColor;
using F = server::ServerSettings::Field;
using common::ChatSettingsTab;

void frmMain::wireSettings()
{
    // storeFont writes the chosen font into m_record and returns the fields it changed, and only
    // those fields are saved.
    connect(m_settings, &ChatSettingsTab::fontChosen, this,
            [this](ChatSettingsTab::FontList list, const common::StoredFont& font) {
                save(common::storeFont<server::ServerSettings>(m_record, list, font));
            });
    connect(m_settings, &ChatSettingsTab::colorsChanged, this,
            [this](const QList<ChatSettingsTab::ColorSample>& samples) {
                // Only a change of the text colour retunes the pen the dispatcher draws with; a
                // change of the back colour alone leaves the pen as it was.
                if (samples.contains(ChatSettingsTab::ColorSample::Text))
                    m_room->server().dispatcher().setPenColor(m_settings->strokeColor());
                QList<F> fields;
                for (const ChatSettingsTab::ColorSample sample : samples) {
                    // Every sample other than Back is stored as TextColor.
                    const F field = sample == ChatSettingsTab::ColorSample::Back ? F::BackColor : F::TextColor;
                    m_record[field] = m_settings->color(sample).stored();
                    fields << field;
                }
                // One save covers every sample that changed, whatever their number.
                save(fields);
            });
}

void frmMain::loadSettings()
{
    QString error;
    // If the stored record cannot be read, m_record keeps its current values and the error goes to
    // the notes; the tab then shows those values.
    if (auto record = server::ServerSettings::load(context().folder.path(), &error))
        m_record = *record;
    else
        showSettingsError(error);
    common::showStoredFonts<server::ServerSettings>(*m_settings, m_record);
    const server::ServerSettings::Record design = server::ServerSettings::defaults();
    // A field left null in the record falls back to the design default: a null BackColor shows the
    // BackColor of defaults().
    auto field = [&](F f) { return m_record[f].isNull() ? design[f] : m_record[f]; };
    auto colorField = [&](F f) {
        bool ok = false;
        const qlonglong v = field(f).toLongLong(&ok);
        // A colour that does not parse as a number also takes the design colour, so showColors
        // always gets a stored colour value.
        return ok ? OleColor::fromStored(v) : OleColor::fromStored(design[f].toLongLong());
    };
    m_settings->showColors(colorField(F::BackColor), colorField(F::TextColor));
    // At load the dispatcher's pen takes the text colour the tab now shows, as it does later in
    // colorsChanged.
    m_room->server().dispatcher().setPenColor(m_settings->strokeColor());
    m_settings->showCharacterSet(server::ServerSettings::isTraditional(m_record[F::CharacterSet]));
}

void frmMain::save(const QList<server::ServerSettings::Field>& fields)
{
    QString error;
    // m_record goes to the folder's settings together with the list of fields that changed; a
    // failed save is reported and m_record is left as it stands.
    if (!server::ServerSettings::save(context().folder.path(), m_record, fields, &error))
        showSettingsError(error);
}

void frmMain::showSettingsError(const QString& error)
{
    // Settings errors stay among the notes until the next test.
    m_room->notes().show(QStringLiteral("Settings: ") + error, StatusNotes::Lasts::UntilNextTest);
}

} // namespace chat::classroom
