// The glTF loader's implementation for builds without a prebuilt library (the browser, Android). Images inside
// models are decoded by stb_image, built here; the PNG writer it can call is the platform library's one
// implementation (platform/device/PngEncoder.cpp).
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#include <tiny_gltf.h>
