#pragma once

namespace tavirol::widget {

// The widget program: parses the command line, runs one mode and answers the exit status
// (2 for a bad command line).
int runWidgetProgram(int argc, char** argv);

}  // namespace tavirol::widget
