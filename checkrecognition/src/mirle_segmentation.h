// From a thresholded candidate image to geometric objects: the crack-edge
// contour tracer and the chain-code-to-polygon conversion.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "mirle_geo_object.h"
#include "mirle_image.h"

namespace mirle {

using GeoObjects = std::vector<std::unique_ptr<MirleGeoObject>>;

// Chain directions; bit (1 << direction) marks an edge leaving a corner.
enum Direction : std::uint8_t { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };

// Replaces runs of chain directions by digital straight segments, one vertex
// per segment, starting at (0, 0). Empty when more than maxVertices are needed.
std::vector<Point> ChainToPolygon(const std::vector<std::uint8_t>& chain, int maxVertices, double minDistance,
                                  double minAccumulated);

// Every kept contour, outer and hole, in the order of creation; holes inside
// an outer object's box are attached to it.
GeoObjects TraceContours(const GreyImage& image, double minDistance, double minAccumulated);

// The objects of a prepared image with the features of the valid outer ones.
GeoObjects ExtractObjects(const MirleImage& image);

}  // namespace mirle
