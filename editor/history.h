// The texts the user accepted in the line editor, for recall.
#pragma once

#include <cstdint>

struct THistory {
    char** entries;
    int16_t count;
    int16_t cursor;
    int16_t next;
    int16_t size;
    uint16_t browsing;
};

THistory* NewTHistory(THistory* self, int16_t size);
void destroy(THistory* h, int flags);
int16_t Count(const THistory* h);
int IsFull(const THistory* h);
int16_t Find(const THistory* h, const char* text);
void Add(THistory* h, const char* text);
void ResetBrowse(THistory* h);
const char* Older(THistory* h);
const char* Newer(THistory* h);
