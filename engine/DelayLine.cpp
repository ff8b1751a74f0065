#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>

void DelayLine::prepare (double newSampleRate, int minimumLength)
{
    sampleRate = newSampleRate;

    int length = 1;
    while (length < minimumLength)
        length <<= 1;

    ring.assign ((size_t) length, 0.0f);
    mask = length - 1;
    writeIndex = 0;
}

void DelayLine::clear()
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
}
