#pragma once
// Where the parts of a sub-window's title bar stand, as its style draws them, for a test that
// clicks its close box or its title as a user would.
//
//   QTest::mouseClick(sub, Qt::LeftButton, {}, sub->mapFromGlobal(titleBarPart(sub,
//   QStyle::SC_TitleBarLabel)));

#include <QMdiSubWindow>
#include <QPoint>
#include <QStyle>
#include <QStyleOptionTitleBar>

// A part of the title bar of a sub-window, in screen coordinates.
inline QPoint titleBarPart(QMdiSubWindow* sub, QStyle::SubControl part)
{
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.text = sub->windowTitle();
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState();
    option.subControls = QStyle::SC_All;
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    option.rect = QRect(border, border, sub->width() - 2 * border, height);
    return sub->mapToGlobal(sub->style()->subControlRect(QStyle::CC_TitleBar, &option, part, sub).center());
}
