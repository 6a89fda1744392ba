/*
 * Computes control positions and the smallest client size from plain numbers, without touching a
 * widget.
 */
#include "core/MainLayout.h"

#include <algorithm>

MainLayoutOut layOutMain(const MainLayoutIn &in)
{
    MainLayoutOut out;
    out.editor = QSize(in.outerWidth - in.editorRightMargin, in.editorHeight);
    if (in.minimized)
        return out;
    out.moved = true;
    out.frame1 = QPoint(in.outerWidth - in.frame1.width() - in.frame1RightMargin, in.clientHeight - in.frame1.height());
    out.list1 = QPoint(0, in.clientHeight - in.list1Height);
    // A client height of 600 and a bar 40 high put the bar at 560; with the editor's top at 30 and
    // a gap of 2 the editor is 528 high.
    out.editor.setHeight(std::max(0, out.frame1.y() - in.editorTop - in.editorBottomGap));
    return out;
}

QSize atLeastMinimum(QSize client, QSize frameExtra, QSize outerMinimum)
{
    const int minW = outerMinimum.width() - frameExtra.width();
    const int minH = outerMinimum.height() - frameExtra.height();
    return QSize(std::max(client.width(), minW), std::max(client.height(), minH));
}
