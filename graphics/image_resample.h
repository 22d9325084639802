#pragma once
#include <cstdint>

class CQXF_Image;

// Resamples a picture to another size by area averaging: every pixel of the
// result is the mean of the source area it covers, weighted by how much of
// each source pixel lies inside. A reduction by a whole factor averages whole
// blocks; the same size copies the pixels unchanged. Colours are weighted by
// their alpha, so that transparent pixels do not darken the edges of what is
// left. The result has the source's format. False (and target's error set)
// for an empty source or a zero size.
bool ResampleImage(const CQXF_Image& source, CQXF_Image& target, uint16_t width, uint16_t height);
