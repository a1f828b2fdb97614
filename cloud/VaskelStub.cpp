// Placeholder translation unit until the cloud protocol sources land.
namespace vaskel_placeholder {
int unused = 0;
}
