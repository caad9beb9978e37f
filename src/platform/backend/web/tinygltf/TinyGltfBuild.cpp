// The glTF loader's implementation for the browser build, where no prebuilt library exists. Images inside models
// are decoded by stb_image; the loader never writes files here.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define STB_IMAGE_IMPLEMENTATION
#include <tiny_gltf.h>
