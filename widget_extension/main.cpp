// The home-screen widget program.
#include "program/widget_program.h"

int main(int argc, char** argv) { return tavirol::widget::runWidgetProgram(argc, argv); }
