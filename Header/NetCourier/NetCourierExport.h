#pragma once
// Symbols the NetCourier library exports (everything else in it stays hidden).

#define NETCOURIER_API __attribute__((visibility("default")))
