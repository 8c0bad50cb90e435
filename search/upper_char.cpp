#include "search/upper_char.h"

#include "search/case_fold.h"

uint8_t UpperChar(uint8_t ch) {
    return Upper(ch);
}
