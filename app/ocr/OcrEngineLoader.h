#pragma once

#include "app/ocr/OcrEngine.h"
#include "core/Error.h"

#include <QString>
#include <QStringList>

// Gives each thread its text-recognition engine. The engine lives in a module of its own
// (libbrimwell_ocr.so) that is loaded on the first request, so runs that never recognise
// text (the command line) never load Tesseract and its libraries.
namespace OcrEngineLoader {

// The calling thread's engine: created on the thread's first call and kept until the
// thread ends, so each image costs only its recognition. The engine is confined to that
// thread. Fails, with the reason, when the module or the model data cannot be loaded;
// a later call tries again to create the engine (but loads the module only once).
Result<OcrEngine*> engineForCurrentThread();

// Why text cannot be recognised on this computer, as far as is known without loading the
// engine: no module that may be loaded, no English model data, or the reason the last
// attempt to create an engine failed. Empty when nothing is known to stop it. Any thread.
QString unavailableReason();

// Where the module is looked for, in this order: beside the running executable, then its
// install location (<libdir>/brimwell). Nowhere else: the module runs inside the process
// that holds the whole history, and only a file that no other user could have written
// (TrustedPath::openFile) is loaded.
QStringList moduleCandidates();

// Where the model data is looked for: TESSDATA_PREFIX when it is set, then Debian's
// /usr/share/tesseract-ocr/5/tessdata.
QStringList modelFolders();

// The folder handed to Tesseract for its model data: the first of `modelFolders` that holds
// eng.traineddata; else empty, and Tesseract looks where it was built to look.
QString tessdataPath();

}  // namespace OcrEngineLoader
