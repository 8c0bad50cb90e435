#include "search/case_fold.h"
#include "search/matcher.h"

uint8_t UpperChar(uint8_t ch) {
    return Upper(ch);
}
