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

// Where the module is looked for, in this order: beside the running executable, then its
// install location (<libdir>/brimwell). Nowhere else: the module runs inside the process
// that holds the whole history, and only a file that no other user could have written
// (TrustedPath::openFile) is loaded.
QStringList moduleCandidates();

// The folder handed to Tesseract for its model data: the first of TESSDATA_PREFIX and
// Debian's /usr/share/tesseract-ocr/5/tessdata that holds eng.traineddata; else empty,
// and Tesseract looks where it was built to look.
QString tessdataPath();

}  // namespace OcrEngineLoader
