// The entry points of the loadable recogniser module (see RecognizerModule.h).
#include "TesseractRecognizer.h"

extern "C" {

__attribute__((visibility("default"))) glintfold::TextRecognizer* glintfold_make_recognizer() {
    auto* recognizer = new glintfold::TesseractRecognizer;
    if (recognizer->isReady())
        return recognizer;
    delete recognizer;
    return nullptr;
}
}
