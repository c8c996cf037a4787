/*
 * Gives the load, show and hover methods of two classes empty bodies, so calling them does and
 * draws nothing.
 */
#include "shell/picmenu.h"

namespace orv {

void TPicMenu1::Load(const QString&) {}
void TPicMenu1::Show(int, int, double, double, QImage&) {}
void TPicMenu1::Hover(int, int, int, int, double, double, QImage&) {}
void TPicMenu2::Load(const QString&) {}
void TPicMenu2::Show(int, int, double, double, QImage&) {}
void TPicMenu2::Hover(int, int, int, int, double, double, QImage&) {}

} // namespace orv
