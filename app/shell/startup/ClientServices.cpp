/*
 * Holds the process-wide table; setCurrent overwrites it in place, so references stay valid.
 */
#include "ClientServices.h"

ClientServices &ClientServices::current()
{
    static ClientServices services;
    return services;
}

void ClientServices::setCurrent(const ClientServices &services)
{
    current() = services;
}
