/*
 * Moves the selection between the active document and a Clipboard, with each action run as a
 * resume-next step. The overloads without a board create a QtClipboard for the one call and pass
 * it on.
 */
#include "ClipboardCommands.h"

#include "QtClipboard.h"
#include "controls/ErrorModes.h"
#include "controls/RichTextBox.h"
#include "controls/RtfMimeData.h"
#include "frmDocument.h"

namespace clipboard {
namespace {
void copySelection(const MainForm& main, Clipboard& board)
{
    const std::unique_ptr<RtfMimeData> copy = activeRtf(main).copySelection();
    // Calling rtf() writes the RTF now, so the board gets finished bytes and not a deferred
    // writer.
    board.setContent(copy->rtf(), copy->text());
}
} // namespace

void mnuEditCopy(MainForm& main, Clipboard& board)
{
    ResumeNext r;
    r.step([&] { copySelection(main, board); });
}

void mnuEditCut(MainForm& main, Clipboard& board)
{
    ResumeNext r;
    // Stays false when copySelection throws, since the assignment after it is then not reached.
    bool taken = false;
    r.step([&] {
        copySelection(main, board);
        taken = true;
    });
    // The text goes only once the clipboard holds it.
    if (taken)
        r.step([&] { activeRtf(main).setSelText(QString()); });
}

void mnuEditPaste(MainForm& main, Clipboard& board)
{
    ResumeNext r;
    // RTF wins over plain text. activeRtf is looked up inside the step, so a missing document
    // window fails there.
    r.step([&] {
        // An empty clipboard still replaces the selection: it is removed.
        if (const std::optional<QByteArray> rtf = board.rtf())
            activeRtf(main).setSelRTF(*rtf);
        else
            activeRtf(main).setSelRTF(board.text());
    });
}

void mnuEditCut(MainForm& main)
{
    QtClipboard board;
    mnuEditCut(main, board);
}

void mnuEditCopy(MainForm& main)
{
    QtClipboard board;
    mnuEditCopy(main, board);
}

void mnuEditPaste(MainForm& main)
{
    QtClipboard board;
    mnuEditPaste(main, board);
}
} // namespace clipboard
