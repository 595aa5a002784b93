/*
 * Clears a departed student's row to a fresh StudentSlot and reports each row change to the view.
 */
#include "chat/classroom/TestPanel.h"

#include "chat/classroom/TestView.h"

namespace chat::classroom {

void TestPanel::studentLeft(int k)
{
    update(k, [](StudentSlot& s) { s = StudentSlot{}; });
}

void TestPanel::changed(int k)
{
    m_view.slotChanged(k);
}

} // namespace chat::classroom
