// Pieces the batch commands share: the curve options --kind, --order and --tension, a headless
// workbench that starts as the program does, the canvas as an SVG picture, and checks on output
// names.
#pragma once

#include <string>

#include "cli/cli.h"
#include "designer/headless_session.h"
#include "designer/workbench.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace talven::cli {

// The curve kind boxes, the B-spline order box and the tension box as the options set them.
using CurveOptions = talven::CurveOptions;

// "bezier", "lagrange", "bspline", "nspline", "tspline" to 0..4; -1 for anything else.
int kindIndex(const std::string& name);

// When args[i] is --kind, --order or --tension, takes its value (advancing i) and returns true;
// a missing or unknown value fills error (prefixed with command). False for other arguments.
bool takeCurveOption(const Args& args, size_t& i, CurveOptions& options, std::string& error,
                     const std::string& command);

// The value after args[i] (advancing i); false when there is none.
bool takeValue(const Args& args, size_t& i, std::string& value);

// When args[i] is --curve, takes its value, 1 or 2 (advancing i), and returns true; a missing or
// other value fills error (prefixed with command). False for other arguments.
bool takeCurveNumber(const Args& args, size_t& i, int& curve, std::string& error,
                     const std::string& command);

// Takes a plain argument as the one input file and returns true; an option it reaches (a word
// starting with '-', other than "-" itself) or a second file fills error (prefixed with command)
// and returns false.
bool takeInputFile(const std::string& arg, std::string& file, std::string& error,
                   const std::string& command);

// A whole argument as a finite single; false for anything else ("12abc", "", "1e39").
bool parseSingle(const std::string& text, float& value);

// An argument of at most six decimal digits as a whole number from lo to hi.
bool parseWhole(const std::string& text, int lo, int hi, int& value);

// The whole program without a screen, after start-up; apply() sets the curve options in the
// designer's boxes before anything is opened.
using Session = talven::HeadlessSession;

// The designer's canvas as an SVG picture of the canvas rectangle: the rectangle's frame in
// black, the zero axes in grey (while shown), then every primitive drawn since the last clear.
std::string canvasSvg(Designer& designer, const RecordingCanvas& canvas);

// True when the folder a file name lies in exists (the current folder for a bare name).
bool parentFolderExists(const std::string& path);

}  // namespace talven::cli
